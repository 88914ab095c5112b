// How a plughost command says it failed: one line, "plughost COMMAND: REASON", on standard
// error, and 1, the status the command then ends the program with. Each command's file holds
// one, named Fail: constexpr CommandFailure Fail{"render"};
// Threads: any; the line goes out in one write.
#pragma once
#include <iostream>
#include <string>
#include <string_view>

class CommandFailure {
public:
    constexpr explicit CommandFailure(std::string_view command) : command_(command) {}

    // Prints the reason under the command's name; returns the exit status.
    int operator()(const std::string& why) const {
        std::cerr << "plughost " + std::string(command_) + ": " + why + "\n";
        return 1;
    }

private:
    std::string_view command_;
};
