// plughost render [SCENE]: renders the built-in demo scene, or a saved scene file, to PNG.
// Also what the preview command shares with it: the checks of sizes, frame numbers, thread
// counts and output files, rendering to a file with progress on standard error, and the
// one-line summary on standard output.
#pragma once
#include "command_failure.h"

#include <CLI/CLI.hpp>
#include <hostapp/io/png_file.h>
#include <hostapp/render/renderer.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

void AddRenderCommand(CLI::App& app);

// The largest picture a command renders: each side, the renderer's own limit, and pixels
// in all (about 400 MB while rendering), so the picture also reads back as a bitmap.
inline constexpr int PLUGHOST_MAX_SIDE = render::RENDER_MAX_SIDE;
inline constexpr std::int64_t PLUGHOST_MAX_PIXELS = std::int64_t{1} << 24;
// Frame numbers the commands accept, either way of 0.
inline constexpr int PLUGHOST_MAX_FRAME = 100000;

// "WxH" into width and height, each a whole number from 1; false with a one-line reason
// naming the limits, and in *fault whether the text was no size or one past the limits.
bool ParseSize(const std::string& text, int& width, int& height, std::string* error,
               TextFault* fault = nullptr);
// A whole frame number within PLUGHOST_MAX_FRAME, nothing before or after it; *fault as for
// ParseSize.
bool ParseFrame(const std::string& text, int& frame, std::string* error,
                TextFault* fault = nullptr);
// What an output file holds, and so the extension its name must end in.
enum class OutputKind {
    PICTURE,  // .png
    SCENE     // .drs
};
// The output must be named for its kind and be a regular file or missing (no link, folder or
// device); false with a reason.
bool CheckOutputFile(const std::filesystem::path& file, std::string* error,
                     OutputKind kind = OutputKind::PICTURE);
// The thread count to render with: more than the cores there are is capped to them, with
// one line on standard error saying so under the command's name.
int CapThreads(int requested, const char* command);

// The options both commands take for the picture they write.
struct PictureOptions {
    std::string output;
    std::string size;
    int threads = 0;
    int samples = 2;
};
void AddPictureOptions(CLI::App* cmd, PictureOptions& options);

std::filesystem::path Utf8Path(const std::string& text);
// Host ticks of a frame at 30 frames a second.
constexpr TimeValue FrameToTicks(int frame) {
    return static_cast<TimeValue>(frame * (TIME_TICKSPERSEC / 30));
}

// What progress can do on the stream it writes to.
struct ProgressTerminal {
    bool terminal = false;  // a terminal or console, not a file or pipe
    int columns = 80;       // its width in characters
    bool vt = true;         // it understands escape sequences (Linux terminals; not Wine's
                            // console nor older Windows ones)
};
// What the standard error stream is.
ProgressTerminal StandardErrorTerminal();

// Where a frame of a range stands: the frames still to render after it, and the seconds the
// range's frames rendered so far took each (0 before the first is done).
struct RangeSoFar {
    int framesAfter = 0;
    double secondsPerFrame = 0.0;
};

// Progress of one render. On a terminal a bar redrawn in place, with the label, the time
// elapsed and the time left (and the whole range's, for a frame of a range), at most ten
// times a second and never wider than the terminal: the bar goes first as the terminal
// narrows, then the range's time, then the frame's; the label (the file and the frame)
// stays, cut at its start only where nothing else is left; otherwise one line per tenth of
// the tiles, once the render has run for quietSeconds (short renders stay silent).
class RenderProgress {
public:
    RenderProgress(std::FILE* out, bool terminal, std::string label, double quietSeconds = 1.0)
        : RenderProgress(out, ProgressTerminal{terminal, 80, true}, std::move(label),
                         quietSeconds) {}
    RenderProgress(std::FILE* out, ProgressTerminal terminal, std::string label,
                   double quietSeconds = 1.0)
        : out_(out), terminal_(terminal), label_(std::move(label)), quietSeconds_(quietSeconds) {}
    void Update(int done, int total, double elapsedSeconds);
    // The range this render's frame belongs to; none by default.
    void SetRange(const RangeSoFar& range) { range_ = range; }
    // Clears a bar a render left unfinished (it failed or was stopped), so the reason
    // printed next starts a line of its own.
    void End();

    static constexpr double kRedrawSeconds = 0.1;

private:
    std::FILE* out_;
    ProgressTerminal terminal_;
    std::string label_;
    double quietSeconds_;
    RangeSoFar range_;
    int tenthsShown_ = 0;
    bool barShown_ = false;
    bool barOnLine_ = false;  // drawn and not yet cleared
    double lastDraw_ = 0.0;
    std::size_t lastWidth_ = 0;
};

// Renders and writes file, with progress on standard error labelled with the file's name
// and the note ("frame 2 of 10") and, for a frame of a range, the range's estimate, with the
// text chunks given; false with a one-line reason.
bool RenderToPng(render::Scene& scene, render::RenderSettings settings,
                 const std::filesystem::path& file, std::string* error,
                 const std::string& progressNote = {}, const RangeSoFar& range = {},
                 const std::vector<io::PngText>& texts = {});
