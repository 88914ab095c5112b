// What plughost's parser takes from the text of each option, and how a refusal of the
// command line reads. Forms (WIDTHxHEIGHT, A-B:STEP, NAME=VALUE, a whole number, ...) are
// checked as the parser reads the line: a text not of its option's form is a usage error
// (status 2, command_failure.h). Ranges of whole numbers are checked once the whole line has
// been read, so a mistyped option is reported before a value out of range; a number out of
// range is a refusal of its value (status 1). The commands check everything else.
// Every message is one line under the command's name: "plughost render: ...".
// Threads: the user-interface thread, while the command line is parsed.
#pragma once
#include <CLI/CLI.hpp>

#include <string>

// NAME=VALUE split at the first '=' (VALUE may hold more); false when NAME is empty or there is
// no '='.
bool SplitSetting(const std::string& text, std::string& name, std::string& value);

// Validators for add_option(...)->check(...). Each refuses a text not of its form.
CLI::Validator SettingForm();     // NAME=VALUE
CLI::Validator KeyForm();         // FRAME:NAME=VALUE
CLI::Validator MapForm();         // SLOT=CLASS or SLOT=FILE.png
CLI::Validator MapSettingForm();  // SLOT:NAME=VALUE
CLI::Validator BitmapForm();      // SLOT=FILE, SLOT a whole number
CLI::Validator SizeForm();        // WIDTHxHEIGHT
CLI::Validator FrameForm();       // a frame number
CLI::Validator FrameRangeForm(bool countForm);
CLI::Validator TileForm();  // I/N

// Makes option take a whole number (its form) from low to high (its range); returns it.
CLI::Option* WholeNumberIn(CLI::Option* option, long long low, long long high);

// The ranges of command's options as given, once its whole line has been read: the first
// out of range is printed under the command's name and ends the program with
// CLI::RuntimeError(PLUGHOST_REFUSED).
void CheckValueRanges(const CLI::App& command);

// Prints what the parser refused, as one line under the name of the command it was reading
// (app's parsed subcommand, or plughost itself before one); returns the exit status. Help and
// version requests print those instead and give 0.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error);
