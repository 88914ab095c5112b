/*
 * Checks option texts in two passes and words the refusals. Validators made by Form run while
 * CLI11 reads the line and judge only the shape of a text. The range check that WholeNumberIn adds
 * stays switched off then; RangeRefusal switches it on for a moment when CheckValueRanges or
 * ReportParseError asks. A text of the wrong form surfaces as a CLI11 parse error, which
 * ReportParseError turns into one line and PLUGHOST_USAGE_ERROR, while a value out of range goes
 * through CommandFailure and takes its status.
 */
#include "option_forms.h"

#include "command_failure.h"
#include "frame_range.h"
#include "render_command.h"
#include "suggest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <iostream>

namespace {

// WholeNumberIn registers its range check under this name and RangeOf finds it by the same name,
// so both must use this constant.
constexpr const char* kValueRange = "value range";

// A validator that refuses a text when why(text) has a reason.
CLI::Validator Form(std::function<std::string(const std::string&)> why) {
    return CLI::Validator([why = std::move(why)](std::string& text) { return why(text); }, "");
}

// A parse function's reason, when the text is not of its form; a value past its limits is the
// command's to refuse.
template <class Parse>
std::string FormFault(Parse parse) {
    std::string error;
    // Starts as VALUE so that a parse failing without setting fault is let through here and left
    // to the command.
    TextFault fault = TextFault::VALUE;
    return parse(&error, &fault) || fault == TextFault::VALUE ? std::string() : error;
}

// One leading '-' and then digits only: "-5" passes, while "", "-", "+5" and "1.5" do not. Length
// is not limited, so a number too big for long long still has the form and is refused later by its
// range.
bool IsWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // The cast keeps isdigit defined for bytes that are negative as char, such as those of
        // UTF-8 text.
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// The parsed subcommand, or null while plughost itself was being read.
CLI::App* CommandOf(const CLI::App& app) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return parsed.empty() ? nullptr : parsed.front();
}

// The option's range check, or null for an option without one.
CLI::Validator* RangeOf(CLI::Option& option) {
    try {
        // get_validator throws when no check has this name, which is the ordinary case for an
        // option without a range.
        return option.get_validator(kValueRange);
    } catch (const CLI::OptionNotFound&) {
        return nullptr;
    }
}

// The first option value of command outside its range: the reason, or empty.
std::string RangeRefusal(CLI::App& command) {
    // Options are visited in the order CLI11 lists them, not the order typed, so with two bad
    // values the one reported may not be the first on the line.
    for (CLI::Option* option : command.get_options()) {
        CLI::Validator* range = option->count() > 0 ? RangeOf(*option) : nullptr;
        if (!range) continue;
        // An inactive validator accepts everything, so the check is on only for this loop; it must
        // be off again before the function returns.
        range->active(true);
        std::string why;
        for (std::string text : option->results())
            if (why.empty()) why = (*range)(text);
        range->active(false);
        if (!why.empty()) return why;
    }
    return {};
}

// "A excludes B" and "A requires B" as CLI11 says them, A and B apart.
bool SplitPair(const std::string& text, const std::string& word, std::string& a, std::string& b) {
    // word carries its surrounding spaces, so "A excludes B" split at " excludes " gives "A" and
    // "B". a and b may have been written even when the result is false.
    const size_t at = text.find(word);
    if (at == std::string::npos) return false;
    a = text.substr(0, at);
    b = text.substr(at + word.size());
    return !a.empty() && !b.empty();
}

std::vector<std::string> OptionNames(const CLI::App& command, bool longNames) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        if (longNames)
            for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
        else
            for (const std::string& s : option->get_snames()) names.push_back("-" + s);
    }
    return names;
}

// What was left over on the line: an unknown option, with the nearest options of the
// command, or a word no argument takes.
std::string LeftOver(const CLI::App& app, const CLI::App* command) {
    const std::vector<std::string> left = app.remaining(true);
    if (left.empty()) return "unexpected arguments";
    const std::string& first = left.front();
    const std::string help =
        std::string(" (plughost") + (command ? " " + command->get_name() : "") + " --help)";
    // A lone "-" and a negative number such as "-5" are treated as stray words, not as unknown
    // options.
    if (first.size() < 2 || first[0] != '-' || IsWholeNumber(first))
        return "unexpected argument \"" + first + "\"" + help;
    // "--name=3" is looked up as "--name"; without a '=' find gives npos and substr keeps the
    // whole text.
    const std::string name = first.substr(0, first.find('='));
    const CLI::App& owner = command ? *command : app;
    if (name.starts_with("--")) {
        std::vector<std::string> known = OptionNames(owner, true);
        known.emplace_back("--help");
        const std::vector<std::string> nearest = NearestNames(name, known);
        if (!nearest.empty()) return "unknown option " + name + SuggestionFor(name, nearest);
    }
    return "unknown option " + name + help;
}

std::string CommandList(const CLI::App& app) {
    std::string listed;
    // An empty filter gives every subcommand defined, where get_subcommands() without arguments
    // gives only those parsed.
    for (const CLI::App* sub : app.get_subcommands({}))
        listed += (listed.empty() ? "" : ", ") + sub->get_name();
    return listed;
}

// The parser's reason in plughost's words.
// (Some of CLI11's errors carry the command's name where others carry their own, so they are
// told apart by type.)
std::string Reason(const CLI::App& app, const CLI::App* command, const CLI::ParseError& error) {
    const std::string what = error.what();
    std::string a, b;
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) return LeftOver(app, command);
    if (dynamic_cast<const CLI::ExcludesError*>(&error) && SplitPair(what, " excludes ", a, b))
        return a + " and " + b + ": give one";
    if (dynamic_cast<const CLI::RequiresError*>(&error) && SplitPair(what, " requires ", a, b))
        return a + " goes with " + b;
    if (dynamic_cast<const CLI::RequiredError*>(&error) && !command)
        return "name a command: " + CommandList(app);
    // CLI11 words a lacking value as, for example, "--output: 1 required TEXT missing"; the part
    // before the first ": " is kept, giving "--output needs a value".
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && what.ends_with(" missing") &&
        what.find(": ") != std::string::npos)
        return what.substr(0, what.find(": ")) + " needs a value";
    // A validator's reason names the option itself.
    if (dynamic_cast<const CLI::ValidationError*>(&error) && what.starts_with("-") &&
        what.find(": ") != std::string::npos)
        return what.substr(what.find(": ") + 2);
    return what;
}

}  // namespace

bool SplitSetting(const std::string& text, std::string& name, std::string& value) {
    const size_t eq = text.find('=');
    // An empty value is allowed: "size=" gives "size" and an empty string. On false, name and
    // value are left as they were.
    if (eq == std::string::npos || eq == 0) return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

CLI::Validator SettingForm() {
    return Form([](const std::string& text) {
        std::string name, value;
        return SplitSetting(text, name, value) ? std::string()
                                               : "setting \"" + text + "\" must be NAME=VALUE";
    });
}

// For "12:size=3" the first ':' separates frame "12" from "size=3", which must split as a setting
// before the frame itself is looked at.
CLI::Validator KeyForm() {
    return Form([](const std::string& text) -> std::string {
        const size_t colon = text.find(':');
        std::string name, value;
        if (colon == std::string::npos || !SplitSetting(text.substr(colon + 1), name, value))
            return "key \"" + text + "\" must be FRAME:NAME=VALUE";
        const std::string why = FormFault([&](std::string* error, TextFault* fault) {
            int frame = 0;
            return ParseFrame(text.substr(0, colon), frame, error, fault);
        });
        return why.empty() ? why : "key \"" + text + "\": " + why;
    });
}

// Unlike SettingForm, refuses an empty right side: "slot=" is a setting but not a map.
CLI::Validator MapForm() {
    return Form([](const std::string& text) {
        std::string slot, source;
        return SplitSetting(text, slot, source) && !source.empty()
                   ? std::string()
                   : "map \"" + text + "\" must be SLOT=CLASS or SLOT=FILE.png";
    });
}

CLI::Validator MapSettingForm() {
    return Form([](const std::string& text) {
        const size_t colon = text.find(':');
        std::string name, value;
        return colon != std::string::npos && colon > 0 &&
                       SplitSetting(text.substr(colon + 1), name, value)
                   ? std::string()
                   : "map setting \"" + text + "\" must be SLOT:NAME=VALUE";
    });
}

CLI::Validator BitmapForm() {
    return Form([](const std::string& text) {
        std::string slot, file;
        return SplitSetting(text, slot, file) && IsWholeNumber(slot)
                   ? std::string()
                   : "bitmap \"" + text + "\" must be SLOT=FILE, SLOT a number";
    });
}

// Width and height are parsed only to learn whether the text has the form, and are then dropped.
CLI::Validator SizeForm() {
    return Form([](const std::string& text) {
        return FormFault([&](std::string* error, TextFault* fault) {
            int width = 0, height = 0;
            return ParseSize(text, width, height, error, fault);
        });
    });
}

CLI::Validator FrameForm() {
    return Form([](const std::string& text) {
        return FormFault([&](std::string* error, TextFault* fault) {
            int frame = 0;
            return ParseFrame(text, frame, error, fault);
        });
    });
}

// countForm is captured by value because the validator runs after this function has returned.
CLI::Validator FrameRangeForm(bool countForm) {
    return Form([countForm](const std::string& text) {
        return FormFault([&](std::string* error, TextFault* fault) {
            FrameRange range;
            return ParseFrameRange(text, countForm, range, error, fault);
        });
    });
}

CLI::Validator TileForm() {
    return Form([](const std::string& text) {
        return FormFault([&](std::string* error, TextFault* fault) {
            TileBand band;
            return ParseTileBand(text, PLUGHOST_MAX_SIDE, band, error, fault);
        });
    });
}

// Adds two checks: the form, active during parsing, and the range, dormant until RangeRefusal runs
// it. With low 1 and high 8, "x" fails the first as not a whole number, while "9" passes it and is
// later refused as "NAME 9 is outside 1 to 8".
CLI::Option* WholeNumberIn(CLI::Option* option, long long low, long long high) {
    const std::string name = option->get_name();
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    option->check(CLI::Validator(
        [name](std::string& text) {
            return IsWholeNumber(text) ? std::string()
                                       : name + " \"" + text + "\" is not a whole number";
        },
        "from " + range));
    // Asked only once the whole line is read (CheckValueRanges).
    option->check(CLI::Validator(
                      [name, low, high, range](std::string& text) {
                          long long value = 0;
                          // from_chars reports a number too large for long long through ec, so it
                          // counts as outside the range instead of wrapping.
                          const auto [end, ec] =
                              std::from_chars(text.data(), text.data() + text.size(), value);
                          const bool inside = ec == std::errc() &&
                                              end == text.data() + text.size() && value >= low &&
                                              value <= high;
                          return inside ? std::string()
                                        : name + " " + text + " is outside " + range;
                      },
                      "", kValueRange)
                      .active(false));
    return option;
}

void CheckValueRanges(const CLI::App& app) {
    CLI::App* command = CommandOf(app);
    if (!command) return;
    const std::string why = RangeRefusal(*command);
    if (why.empty()) return;
    throw CLI::RuntimeError(CommandFailure(command->get_name())(why));
}

int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
    // CLI11 raises help and version requests as parse errors too; app.exit prints what was asked
    // for and returns 0.
    if (dynamic_cast<const CLI::CallForHelp*>(&error) ||
        dynamic_cast<const CLI::CallForAllHelp*>(&error) ||
        dynamic_cast<const CLI::CallForVersion*>(&error))
        return app.exit(error);
    CLI::App* command = CommandOf(app);
    // A number too large for the parser to hold is out of its option's range.
    if (command && dynamic_cast<const CLI::ConversionError*>(&error)) {
        // An int option given 99999999999 has the form of a whole number but fails conversion, so
        // the range check words the refusal. If no value is out of range, the error falls through
        // to the usage message.
        const std::string why = RangeRefusal(*command);
        if (!why.empty()) return CommandFailure(command->get_name())(why);
    }
    const std::string reason = Reason(app, command, error);
    PrintLine((command ? "plughost " + command->get_name() : std::string("plughost")) + ": " +
              reason);
    return PLUGHOST_USAGE_ERROR;
}
