// libFuzzer target: plughost's whole command line. The input picks a command, then options
// of that command's real option set (read from the parser the program builds) with values
// from a pool of hostile ones (empty, negative, huge, NaN, non-ASCII, folders, links,
// devices, files that are no font or no PNG, names near real ones) or raw bytes of the
// input; the plug-in libraries beside the program are loaded by each run as by the program.
// Sizes, frame counts and threads are kept small so each run is quick; every output lands in
// a scratch folder.
#include "clipboard_command.h"
#include "commands.h"
#include "panel_command.h"
#include "plughost_app.h"
#include "preview_command.h"
#include "render_command.h"

#include <CLI/CLI.hpp>
#include <hostapp/plugins/plugin_library.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Command {
    std::string name;
    std::vector<std::string> options;  // the first name of each, "" for a positional
};

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}
std::vector<std::string>& Pool() {
    static std::vector<std::string> pool;
    return pool;
}
fs::path& Scratch() {
    static fs::path dir;
    return dir;
}

// The commands and options as the program's parser holds them.
void ReadOptionSet() {
    CLI::App app;
    AddInfoCommand(app);
    AddRenderCommand(app);
    AddPreviewCommand(app);
    AddClipboardCommand(app);
    AddPanelCommand(app);
    AddParamsCommand(app);
    for (CLI::App* sub : app.get_subcommands({})) {
        Command c{sub->get_name(), {}};
        for (const CLI::Option* o : sub->get_options()) {
            if (o->get_positional()) c.options.push_back("");
            for (const std::string& l : o->get_lnames()) c.options.push_back("--" + l);
            for (const std::string& s : o->get_snames()) c.options.push_back("-" + s);
        }
        Commands().push_back(c);
    }
}

void MakeScratchAndPool() {
    Scratch() = fs::temp_directory_path() / ("plughost_args_fuzz_" + std::to_string(getpid()));
    fs::create_directories(Scratch() / "folder.png");
    const fs::path d = Scratch();
    std::ofstream(d / "words.ttf") << std::string(300, 'x');
    std::ofstream(d / "junk.png") << "\x89PNG\r\n\x1a\n junk";
    std::ofstream(d / "junk.drs") << "no scene";
    std::error_code ec;
    fs::create_symlink(d / "junk.png", d / "link.png", ec);
    fs::create_symlink(d / "nowhere", d / "dangling.png", ec);
    fs::create_directories(d / "in_the_way.png.part", ec);
    const char* fixed[] = {
        "",
        "-",
        "--",
        "-1",
        "0",
        "1",
        "2",
        "3",
        "14",
        "15",
        "99999999999999999999",
        "-2147483648",
        "nan",
        "-nan",
        "inf",
        "-inf",
        "1e308",
        "1e-320",
        "0x10",
        "+1",
        " 1",
        "1,2",
        "1,2,3",
        "nan,0,0",
        "1,1,1,1",
        "\xC3\xBC\xE2\x82\xAC\xF0\x9D\x84\x9E",
        "\xFF\xFE",
        "\xED\xA0\x80",
        "8x6",
        "3x2",
        "0x0",
        "16384x16385",
        "-8x6",
        "1x99999999999",
        "Grainfield",
        "grainfield",
        "Grainfeld",
        "Utility Material",
        "Bitmap",
        "Swatch Bin",
        "Standard",
        "ParamBlock",
        "Render Scene",
        "Output",
        "Coordinates",
        "Mirror",
        "NoiseType=2",
        "NoiseType=9",
        "Levels=200",
        "Phase=nan",
        "NoiseSize=inf",
        "LockToWorld=1",
        "TwoSided=5",
        "WireUnits=1",
        "0=1,0,0",
        "3=nan",
        "99=1",
        "=",
        "=1",
        "Bump=Grainfield",
        "Color=Bitmap",
        "Bmup=x",
        "Color 1=Grainfield",
        "0:Phase=1",
        "5:NoiseType=2",
        "2:WireUnits=1",
        "-100000:Phase=1",
        ":=",
        "Bump:NoiseSize=3",
        "3=",
        "3=x.png",
        "Diffuse=1,0,0",
        "Opacity=2",
        "/dev/zero",
        "/dev/null",
        "/",
        "/proc/self/mem",
        "nosuch",
        "render",
        "rendr",
        "%s%n%s",
        "C:\\x.drs",
        "/x:y",
    };
    for (const char* v : fixed) Pool().push_back(v);
    Pool().push_back(std::string(4096, 'a'));
    for (const char* name :
         {"out.png", "out.drs", "folder.png", "words.ttf", "junk.png", "junk.drs", "link.png",
          "dangling.png", "in_the_way.png", "missing.png", "missing.drs", "", "x.jpg"})
        Pool().push_back((d / name).string());
    Pool().push_back("FileName=" + (d / "junk.png").string());
    Pool().push_back("FileName=" + (d / "missing.png").string());
    Pool().push_back("2=" + (d / "junk.png").string());
    Pool().push_back("Color=" + (d / "missing.png").string());
}

class Reader {
public:
    Reader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    bool More() const { return at_ < n_; }
    unsigned Byte() { return at_ < n_ ? d_[at_++] : 0; }
    std::string Raw() {
        const std::size_t len = std::min<std::size_t>(Byte() % 24, n_ - at_);
        std::string s(reinterpret_cast<const char*>(d_ + at_), len);
        at_ += len;
        return s;
    }

private:
    const std::uint8_t* d_;
    std::size_t n_, at_ = 0;
};

// A raw option that carries its own value ("-s9000x900", "--frames=5000") past Tame.
std::string Untimed(const std::string& option) {
    for (const char* name : {"-s", "--size", "--frames", "-t", "--threads", "--samples"})
        if (option.size() > std::strlen(name) && option.rfind(name, 0) == 0) return name;
    return option;
}

// Work a run may ask for kept small: a big picture or many frames would time out, not fail.
std::string Tame(const std::string& option, std::string value) {
    if (option == "-s" || option == "--size") {
        int w = 0, h = 0;
        if (std::sscanf(value.c_str(), "%dx%d", &w, &h) == 2 && (w > 64 || h > 64) && w <= 16384 &&
            h <= 16384 && static_cast<long long>(w) * h <= (1 << 24))
            return "8x6";
    }
    if (option == "--frames" && value.size() > 1) return "2";
    if (option == "-t" || option == "--threads") return "1";
    return value;
}

}  // namespace

PluginSet& Held() {
    static PluginSet* held = new PluginSet;
    return *held;
}

// The plug-ins go before the host's own state, as when the program ends.
void UnloadHeld() { Held().UnloadAll(); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each run loads and unloads the plug-ins; held loaded here, as the host loads them, they
    // stay mapped between runs, as the fuzzer's coverage counters inside them must.
    Held().LoadFolder(DefaultPluginFolder());
    if (Held().NumLibraries() < 3) {
        std::fprintf(stderr, "the three plug-ins are not in %s\n",
                     DefaultPluginFolder().string().c_str());
        std::abort();
    }
    ReadOptionSet();
    MakeScratchAndPool();
    // Outputs named by a relative path, and the commands' default outputs, land there too.
    fs::current_path(Scratch());
    // One run that opens the clipboard's panel builds the host's user-interface state and the
    // plug-ins' own; unloading registered after it runs before that state goes at exit.
    const std::string warm = (Scratch() / "warm.png").string();
    const char* argv[] = {"plughost", "panel", "Swatch Bin", "-o", warm.c_str()};
    if (RunPlughost(5, argv) != 0) {
        std::fprintf(stderr, "the clipboard's panel does not open\n");
        std::abort();
    }
    std::atexit(UnloadHeld);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    std::vector<std::string> args{"plughost"};
    const unsigned pick = in.Byte();
    const std::vector<Command>& commands = Commands();
    const Command* command = nullptr;
    if (pick % 8 < commands.size()) {
        command = &commands[pick % 8];
        args.push_back(command->name);
        // Most runs name a class, so they get past the parser to the work.
        static const char* const kClasses[] = {"Grainfield", "Utility Material", "Bitmap",
                                               "Standard",   "Swatch Bin",       "Grainfeld"};
        if (pick & 0x80) args.push_back(kClasses[(pick >> 3) % 6]);
    } else {
        args.push_back(pick % 2 ? "--help" : in.Raw());
        for (const Command& c : commands)
            if (c.name == args.back()) command = &c;
    }
    bool sized = false;
    for (int n = 0; in.More() && n < 12; ++n) {
        const unsigned op = in.Byte();
        std::string option;
        if (command && !command->options.empty() && op % 8 != 0)
            option = command->options[op % command->options.size()];
        else if (op % 8 == 0 && op % 16 == 0)
            option = Untimed(in.Raw());
        const unsigned kind = in.Byte();
        std::string value = kind % 4 == 0 ? in.Raw() : Pool()[kind % Pool().size()];
        value = Tame(option, value);
        sized = sized || option == "-s" || option == "--size";
        if (!option.empty()) args.push_back(option);
        if (option.empty() || op % 5 != 0) args.push_back(value);
    }
    // Renders default to a picture larger than a fuzz run should wait for.
    if (command && !sized && (command->name == "render" || command->name == "preview")) {
        args.push_back("-s");
        args.push_back("8x6");
    }
    // DROX_PRINT_ARGS: print the command line, one argument a line, the scratch folder as
    // @SCRATCH@, instead of running it: how a find becomes a test case.
    if (std::getenv("DROX_PRINT_ARGS")) {
        const std::string scratch = Scratch().string();
        std::string text;
        for (size_t i = 1; i < args.size(); ++i) {
            std::string a = args[i];
            for (size_t at = a.find(scratch); at != std::string::npos; at = a.find(scratch))
                a.replace(at, scratch.size(), "@SCRATCH@");
            text += a + "\n";
        }
        // Once, unbuffered, and no further: the fuzzer would run the input again.
        if (write(1, text.data(), text.size()) < 0) _exit(1);
        _exit(0);
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    const int status = RunPlughost(static_cast<int>(argv.size()), argv.data());
    if (status < 0 || status > 2) {
        std::fprintf(stderr, "exit status %d\n", status);
        __builtin_trap();
    }
    return 0;
}
