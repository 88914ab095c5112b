// drox-rc: compiles a resource script into C++ tables for the Linux build.
//   drox-rc [-I dir]... [-D name[=value]]... -o out.cpp [--depfile out.d] script.rc
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cpp_emitter.h"
#include "script_parser.h"

namespace {

int Usage() {
    std::cerr << "usage: drox-rc [-I dir]... [-D name[=value]]... -o out.cpp [--depfile out.d] "
                 "script.rc\n";
    return 2;
}

std::string EscapeMake(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Writes only when the content changed, so dependants are not rebuilt needlessly.
bool WriteIfChanged(const std::string& path, const std::string& content) {
    {
        // The inner scope closes the reading stream before the same path is opened for truncation.
        // A file that can't be read counts as changed and is written.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == content) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here brings out a failure of the buffered write, such as a full disk, while it can
    // still be returned.
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes an option's value either attached or from the next argument, which it then
        // consumes by moving i: "-Iinc" and "-I inc" both give "inc". With nothing left it returns
        // an empty string, which for -o ends in the usage text below.
        auto value = [&](std::size_t prefix) -> std::string {
            if (arg.size() > prefix) return arg.substr(prefix);
            if (i + 1 < argc) return argv[++i];
            return {};
        };
        if (arg.rfind("-I", 0) == 0) {
            includeDirs.push_back(value(2));
        } else if (arg.rfind("-D", 0) == 0) {
            const std::string d = value(2);
            const auto eq = d.find('=');
            // Splits at the first '=', so "A=1=2" defines A as "1=2", while a bare "A" gets 1.
            defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1));
        } else if (arg == "-o") {
            output = value(2);
        } else if (arg == "--depfile") {
            depfile = value(arg.size());
        } else if (script.empty() && (arg.empty() || arg[0] != '-')) {
            script = arg;
        } else {
            return Usage();  // an unknown option, or a second script
        }
    }
    if (script.empty() || output.empty()) return Usage();

    try {
        // The whole script is compiled before the output is opened, so an error in it leaves the
        // previous output as it was.
        const rc::ResourceScript parsed = rc::CompileScript(script, includeDirs, defines);
        if (!WriteIfChanged(output, rc::EmitCpp(parsed, script))) {
            std::cerr << output << ": error: cannot write\n";
            return 1;
        }
        if (!depfile.empty()) {
            std::string deps = EscapeMake(output) + ":";
            for (const auto& d : parsed.dependencies) deps += " \\\n  " + EscapeMake(d);
            deps += "\n";
            if (!WriteIfChanged(depfile, deps)) {
                std::cerr << depfile << ": error: cannot write\n";
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
