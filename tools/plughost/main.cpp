/*
 * Hands the command line to RunPlughost and returns its exit status.
 */
#include "plughost_app.h"

int main(int argc, char** argv) { return RunPlughost(argc, argv); }
