// How a plughost command says it failed: one line, "plughost COMMAND: REASON", on standard
// error, and the status the program then ends with. The rule, for every command:
//   2 (PLUGHOST_USAGE_ERROR) the command line is not written as its commands and options say:
//     an unknown command or option, a missing argument, an option's text not of its form
//     (WIDTHxHEIGHT, A-B:STEP, I/N, NAME=VALUE, a whole number where one goes), options that
//     exclude or need each other. The parser finds these (option_forms.h) before anything runs.
//   1 (PLUGHOST_REFUSED) the line reads, but a value is past a limit (a size, a frame, a
//     thread or sample count) or is refused by what it names (an unknown class, parameter or
//     slot, a value the parameter does not take), or a file cannot be read or written.
// Each command's file holds one CommandFailure, named Fail: constexpr CommandFailure
// Fail{"render"}; what the parser refuses goes through UsageError.
// Whatever the reason quotes (a class or file name, a value) cannot break its line: control
// characters are escaped and bytes that are not UTF-8 replaced (PlainText, text_output.h).
// Threads: any; the line goes out in one write.
#pragma once
#include "text_output.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <string_view>

inline constexpr int PLUGHOST_REFUSED = 1;
inline constexpr int PLUGHOST_USAGE_ERROR = 2;

// line and its end on standard error, one line whatever it quotes.
inline void PrintLine(const std::string& line) { std::cerr << PlainText(line) + "\n"; }

class CommandFailure {
public:
    constexpr explicit CommandFailure(std::string_view command) : command_(command) {}

    // Prints the reason under the command's name; returns PLUGHOST_REFUSED.
    int operator()(const std::string& why) const {
        PrintLine("plughost " + std::string(command_) + ": " + why);
        return PLUGHOST_REFUSED;
    }

private:
    std::string_view command_;
};

// A refusal of how the command line is written that only the command's action can see (an
// option another one needs, say). Thrown from the action, it ends the program as the parser's
// own refusals do: the reason under the command's name, and PLUGHOST_USAGE_ERROR.
class UsageError : public CLI::ParseError {
public:
    explicit UsageError(const std::string& why) : CLI::ParseError(why, PLUGHOST_USAGE_ERROR) {}
};

// Which way a text an option takes was refused: not of the option's form (a usage error), or
// of it with a value past a limit.
enum class TextFault { FORM, VALUE };
