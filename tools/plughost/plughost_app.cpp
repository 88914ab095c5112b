/*
 * Builds the command line parser, has each command register itself on it, and maps whatever comes
 * out of a run to an exit status. The order matters: commands are added first, then the first
 * plain word is checked against them, and only then is the line parsed, which runs the chosen
 * command through its callback. A command's own status arrives as a CLI::RuntimeError and is
 * returned as it is; other parse errors go to ReportParseError. Any exception left over becomes
 * one line on the way to status 1.
 */
#include "plughost_app.h"

#include "clipboard_command.h"
#include "command_failure.h"
#include "commands.h"
#include "edit_command.h"
#include "farm_command.h"
#include "option_forms.h"
#include "panel_command.h"
#include "preview_command.h"
#include "render_command.h"
#include "scene_command.h"
#include "suggest.h"

#include <sdk/types.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>

// The text is static so that the pointer returned stays valid; it is built once, on the first
// call.
const char* PlughostVersion() {
    static const std::string text = std::string("plughost ") + DROX_VERSION + " (host release " +
                                    std::to_string(HOST_RELEASE) + ", API " +
                                    std::to_string(HOST_API_NUMBER) + ", SDK revision " +
                                    std::to_string(HOST_SDK_REVISION) + ")";
    return text.c_str();
}

namespace {

// The first word that is no option names the command; a word that names none is answered
// with the nearest commands rather than the parser's "A subcommand is required".
bool CheckCommandWord(const CLI::App& app, int argc, const char* const* argv) {
    // Only the first such word decides. With options alone, as in "plughost --version", the answer
    // is true and the parser deals with the line.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] == '-') continue;
        std::vector<std::string> names;
        for (const CLI::App* sub : app.get_subcommands({})) {
            if (sub->get_name() == word) return true;
            names.push_back(sub->get_name());
        }
        PrintLine("plughost: unknown command \"" + word + "\"" + SuggestionFor(word, names));
        return false;
    }
    return true;
}

}  // namespace

int RunPlughost(int argc, const char* const* argv) {
    try {
        CLI::App app{"plughost: loads the plug-in libraries and drives them as the host would"};
        // Options start with '-' on every platform, so "/home/x.drs" is a path under Wine.
        app.allow_windows_style_options(false);
        app.footer(
            "Exit status: 0 success; 1 a value or file refused (a number outside its range, "
            "an unknown class, parameter or map slot, a value a parameter does not take, a "
            "file that cannot be read or written, a failure while running); 2 a usage error, "
            "the command line not written as the commands take it (an unknown command or "
            "option, a missing argument, a value not of its option's form such as -s 10 or "
            "--frames 1-4x, options that exclude or need each other).");
        app.set_version_flag("--version", PlughostVersion());
        app.require_subcommand(1);
        AddInfoCommand(app);
        AddRenderCommand(app);
        AddPreviewCommand(app);
        AddClipboardCommand(app);
        AddPanelCommand(app);
        AddEditCommand(app);
        AddFarmCommand(app);
        AddJoinBandsCommand(app);
        AddParamsCommand(app);
        AddSceneCommand(app);
        // Ranges once the whole line is read: a mistyped option goes before a value.
        app.parse_complete_callback([&app] { CheckValueRanges(app); });
        if (!CheckCommandWord(app, argc, argv)) return PLUGHOST_USAGE_ERROR;
        try {
            app.parse(argc, argv);
        } catch (const CLI::RuntimeError& e) {
            // Caught first because RuntimeError derives from ParseError, whose handler would
            // otherwise take it.
            return e.get_exit_code();
        } catch (const CLI::ParseError& e) {
            return ReportParseError(app, e);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        // Fixed text through fputs, as building a message string could fail for lack of memory
        // again.
        std::fputs("plughost: out of memory\n", stderr);
    } catch (const std::exception& e) {
        PrintLine(std::string("plughost: ") + e.what());
    } catch (...) {
        std::fputs("plughost: failed\n", stderr);
    }
    return 1;
}
