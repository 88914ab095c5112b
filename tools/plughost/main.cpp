#include "commands.h"

int main(int argc, char** argv) {
    CLI::App app{"plughost: loads the plug-in libraries and drives them as the host would"};
    app.require_subcommand(1);
    AddInfoCommand(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
