/*
 * Renders a scene to PNG files and holds the pieces other commands share: reading sizes and
 * frames, checking output names, capping threads and showing progress. RunRender settles the
 * arguments first, then starts the host, picks a scene (built-in, loaded or a sample around an
 * edited object) and hands it to RenderFrames. RenderToPng draws one picture: the renderer's
 * threads store two counters, a ProgressDrawer thread reads them and redraws through
 * RenderProgress, and that thread is joined before the result line is printed. Failures travel up
 * as false with the reason in an error string.
 */
#include "render_command.h"

#include "command_failure.h"
#include "demo_scene.h"
#include "frame_files.h"
#include "missing_classes.h"
#include "option_forms.h"
#include "scene_input.h"
#include "sha256.h"

#include <hostapp/plugins/plugin_library.h>
#include <hostapp/io/png_file.h>
#include <hostapp/io/safe_write.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

std::filesystem::path Utf8Path(const std::string& text) {
#if defined(_WIN32)
    // A Windows name is UTF-16, which the conversion refuses malformed bytes for, by throwing.
    const std::string valid = ValidUtf8(text);
    // The char8_t string tells path that the bytes are UTF-8; a plain string would be read in the
    // system's narrow code page.
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
#else
    // The bytes as given: the UTF-8 conversion would read an over-long "/" as a separator.
    return std::filesystem::path(text);
#endif
}

namespace {

// why into *error, for the caller to print; false.
bool Refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The same, saying which way the text was refused.
bool Refuse(std::string* error, TextFault* fault, TextFault kind, const std::string& why) {
    if (fault) *fault = kind;
    return Refuse(error, why);
}

// Digits only: no sign, space or anything after them; false past `limit`.
bool ParseCount(std::string_view text, std::int64_t limit, std::int64_t& value, bool& tooLarge) {
    // There are two kinds of false: tooLarge stays unset for text that is not all digits and is
    // set for a number over limit or past 64 bits. In the second case value is not to be used.
    tooLarge = false;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && value > limit)) {
        tooLarge = true;
        return false;
    }
    return ec == std::errc() && end == text.data() + text.size();
}

// Rounds to the nearest second and has no hours: 59.6 gives "1:00" and 3725 gives "62:05". Times
// below zero count as zero.
std::string Clock(double seconds) {
    const long s = static_cast<long>(std::max(0.0, seconds) + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

bool ParseSize(const std::string& text, int& width, int& height, std::string* error,
               TextFault* fault) {
    const std::string limits = "at most " + std::to_string(PLUGHOST_MAX_SIDE) +
                               " pixels each way and " + std::to_string(PLUGHOST_MAX_PIXELS) +
                               " pixels in all";
    const std::string form = "size \"" + text + "\" must be WIDTHxHEIGHT, such as 640x480";
    // The first x splits the text, so "1x2x3" leaves "2x3" for the height, which ParseCount
    // refuses as not a number.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return Refuse(error, fault, TextFault::FORM, form);
    std::int64_t w = 0, h = 0;
    bool wLarge = false, hLarge = false;
    const bool wOk = ParseCount(std::string_view(text).substr(0, x), PLUGHOST_MAX_SIDE, w, wLarge);
    const bool hOk = ParseCount(std::string_view(text).substr(x + 1), PLUGHOST_MAX_SIDE, h, hLarge);
    // Form is judged before size: a word with a huge width and no height is a FORM fault, though
    // its width is too large as well.
    if ((!wOk && !wLarge) || (!hOk && !hLarge)) return Refuse(error, fault, TextFault::FORM, form);
    if ((wOk && w < 1) || (hOk && h < 1))
        return Refuse(error, fault, TextFault::FORM, "size \"" + text + "\" must be at least 1x1");
    // The product is reached only when both sides passed their own limit, and is taken in 64 bits
    // before the cast to int.
    if (wLarge || hLarge || w * h > PLUGHOST_MAX_PIXELS)
        return Refuse(error, fault, TextFault::VALUE,
                      "size \"" + text + "\" is too large: " + limits);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ParseFrame(const std::string& text, int& frame, std::string* error, TextFault* fault) {
    // One leading minus is cut off, and its absence shows later as equal lengths: "-12" leaves 2
    // of 3 characters, so 12 is negated. In "--5" a minus remains and the digit test fails.
    const std::string_view digits =
        !text.empty() && text[0] == '-' ? std::string_view(text).substr(1) : text;
    std::int64_t value = 0;
    bool tooLarge = false;
    const std::string range =
        std::to_string(-PLUGHOST_MAX_FRAME) + " to " + std::to_string(PLUGHOST_MAX_FRAME);
    if (!ParseCount(digits, PLUGHOST_MAX_FRAME, value, tooLarge))
        return Refuse(error, fault, tooLarge ? TextFault::VALUE : TextFault::FORM,
                      "frame \"" + text + "\" must be a whole number from " + range);
    frame = static_cast<int>(digits.size() == text.size() ? value : -value);
    return true;
}

bool CheckOutputFile(const std::filesystem::path& file, std::string* error, OutputKind kind) {
    // Compared in lower case, so "A.PNG" passes for a picture. A file called just ".png" has no
    // extension to std::filesystem and is refused.
    std::string ext = PathToUtf8(file.extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool picture = kind == OutputKind::PICTURE;
    const char* wanted = picture ? ".png" : ".drs";
    if (ext != wanted || file.stem().empty())
        return Refuse(error, "output \"" + PathToUtf8(file) + "\" must be named " + wanted +
                                 (picture ? ": plughost writes PNG pictures only"
                                          : ": plughost writes scene files as .drs"));
    return io::CheckReplaceable(file, error);
}

// Shared by commands with different defaults: capture_default_str puts what options holds now into
// the help, so the caller fills in its own output name and size beforehand.
void AddPictureOptions(CLI::App* cmd, PictureOptions& options) {
    cmd->add_option("-o,--output", options.output, "PNG file to write (named .png)")
        ->capture_default_str();
    cmd->add_option("-s,--size", options.size,
                    "Picture size WIDTHxHEIGHT, at most " + std::to_string(PLUGHOST_MAX_SIDE) +
                        " each way and " + std::to_string(PLUGHOST_MAX_PIXELS) + " pixels")
        ->check(SizeForm())
        ->capture_default_str();
    WholeNumberIn(cmd->add_option("-t,--threads", options.threads,
                                  "Render threads (0: every core; more than the cores are capped)"),
                  0, 1024);
    WholeNumberIn(cmd->add_option("--samples", options.samples, "Samples per pixel side"), 1, 16)
        ->capture_default_str();
}

// A request of 0 passes through unchanged, as it is not above the core count, and keeps its
// meaning of every core. Asking for 64 where there are 8 prints the note and returns 8.
int CapThreads(int requested, const char* command) {
    const int cores = render::DefaultRenderThreads();
    if (requested <= cores) return requested;
    std::cerr << "plughost " << command << ": " << requested << " threads asked for, using the "
              << cores << " core" << (cores == 1 ? "" : "s") << " there are\n";
    return cores;
}

ProgressTerminal StandardErrorTerminal() {
    ProgressTerminal t;
#if defined(_WIN32)
    t.terminal = _isatty(2) != 0;
    // Escape sequences only where the console says it takes them; Wine's and older consoles
    // print them as text, so those get plain carriage returns.
    HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    t.vt = false;
    if (t.terminal && GetConsoleMode(console, &mode))
        t.vt = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    // The window's width is wanted, not the buffer's, which may be wider. Both edges are
    // inclusive, so columns 0 to 79 make 80.
    if (t.terminal && GetConsoleScreenBufferInfo(console, &info))
        t.columns = info.srWindow.Right - info.srWindow.Left + 1;
#else
    t.terminal = isatty(2) != 0;
    winsize size{};
    if (t.terminal && ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) t.columns = size.ws_col;
#endif
    if (t.columns <= 0) t.columns = 80;
    return t;
}

namespace {

// The terminal's line: the most that fits in room columns, least wanted first left out.
std::string ProgressLine(const std::string& label, int done, int total, const std::string& times,
                         const std::string& whole, size_t room) {
    const int percent = done * 100 / total;
    char padded[16];
    std::snprintf(padded, sizeof padded, "%3d%%", percent);
    const std::string prefix = label.empty() ? "" : label + " ";
    const std::string tail = "] " + std::string(padded) + "  " + times + whole;
    const size_t besideBar = prefix.size() + 1 + tail.size();
    // The bar needs at least 10 columns and takes at most 40. With label "a.png", 50% and times
    // "0:05 elapsed, 0:05 left", everything beside it takes 38 columns: a room of 60 leaves a bar
    // of 22 with 11 filled, a room of 47 leaves 9 and goes on to the forms without a bar.
    if (besideBar + 10 <= room) {
        const int bar = static_cast<int>(std::min<size_t>(40, room - besideBar));
        const int filled = done * bar / total;
        return prefix + "[" + std::string(static_cast<size_t>(filled), '#') +
               std::string(static_cast<size_t>(bar - filled), ' ') + tail;
    }
    const std::string shown = std::to_string(percent) + "%";
    // Longest first: the estimate for all frames is dropped before this frame's times, and the
    // first line that fits is taken.
    for (const std::string& line :
         {prefix + shown + "  " + times + whole, prefix + shown + "  " + times, prefix + shown})
        if (line.size() <= room) return line;
    // Only the label and the percentage: the label's start goes, its frame stays.
    const std::string end = " " + shown;
    // Keeps the unsigned subtraction below from wrapping. With "preview_0012.png", 50% and a room
    // of 12, six columns remain for the label, which gives "..12.png 50%".
    if (room <= end.size() + 2) return shown.substr(0, room);
    return ".." + label.substr(label.size() - (room - end.size() - 2)) + end;
}

}  // namespace

// Draws in one of two ways: a bar redrawn in place on a terminal, or lines that stay in a file or
// pipe, at most one for each tenth. Calls must not overlap, since the widths and flags kept
// between draws have no lock; ProgressDrawer sees to that.
void RenderProgress::Update(int done, int total, double elapsedSeconds) {
    if (total <= 0 || !out_) return;
    done = std::clamp(done, 0, total);
    // Assumes a steady pace: 25 of 100 after 10 s leaves 10 * 75 / 25 = 30 s. Before the first
    // count there is nothing to divide by, and the terminal's line shows "?" instead.
    const double left = done > 0 ? elapsedSeconds * (total - done) / done : 0.0;
    // The frames after this one take what the range's frames took so far, or this one's time.
    const double perFrame =
        range_.secondsPerFrame > 0.0 ? range_.secondsPerFrame : elapsedSeconds + left;
    // With 30 s left here, 3 frames after and 8 s a frame, this is 30 + 3 * 8 = 54 s.
    const double wholeLeft = left + range_.framesAfter * perFrame;
    if (terminal_.terminal) {
        // Each redraw costs a write to the terminal: a console may take milliseconds.
        if (done < total && barShown_ && elapsedSeconds - lastDraw_ < kRedrawSeconds) return;
        // The first draw and the one at done == total get here whatever the interval, so a quick
        // render still shows and clears its bar.
        lastDraw_ = elapsedSeconds;
        const std::string times = Clock(elapsedSeconds) + " elapsed, " +
                                  (done > 0 ? Clock(left) : std::string("?")) + " left";
        const std::string whole =
            range_.framesAfter > 0
                ? ", all frames " + (done > 0 ? Clock(wholeLeft) : std::string("?")) + " left"
                : std::string();
        // The line stays within the terminal, one column spare, so it never wraps.
        const size_t room = static_cast<size_t>(std::max(terminal_.columns - 1, 8));
        std::string line = ProgressLine(label_, done, total, times, whole, room);
        // Without escape sequences a shorter line is padded over the longer one before it.
        const size_t drawn = line.size();
        if (!terminal_.vt && drawn < lastWidth_) line.append(lastWidth_ - drawn, ' ');
        // The width without padding: the padding has already blanked what the earlier line left,
        // so the next draw only has to cover this much.
        lastWidth_ = drawn;
        std::fputc('\r', out_);
        std::fputs(line.c_str(), out_);
        barShown_ = barOnLine_ = true;
        if (done == total) End();
        std::fflush(out_);
        return;
    }
    const int tenths = done * 10 / total;
    // A jump of several tenths prints one line, for the last. Tenths passed in the quiet time are
    // not marked as shown, so the first update after it can still print.
    if (tenths <= tenthsShown_ || elapsedSeconds < quietSeconds_) return;
    tenthsShown_ = tenths;
    std::fprintf(out_, "%s: %3d%% after %s, about %s left", label_.c_str(), tenths * 10,
                 Clock(elapsedSeconds).c_str(), Clock(left).c_str());
    if (range_.framesAfter > 0)
        std::fprintf(out_, ", all frames about %s left", Clock(wholeLeft).c_str());
    std::fputc('\n', out_);
    std::fflush(out_);
}

// A second call does nothing: Update ends the bar at the last count, and the drawer calls this
// again when it finishes.
void RenderProgress::End() {
    if (!barOnLine_) return;
    barOnLine_ = false;
    if (terminal_.vt)
        std::fputs("\r\033[K", out_);
    else
        std::fprintf(out_, "\r%*s\r", static_cast<int>(lastWidth_), "");
    std::fflush(out_);
}

namespace {

// Draws a render's progress from a thread of its own, ten times a second: the render's
// threads only store their count, so a slow console (Wine's takes milliseconds a line)
// never holds them up.
class ProgressDrawer {
public:
    explicit ProgressDrawer(RenderProgress progress)
        : progress_(std::move(progress)),
          start_(std::chrono::steady_clock::now()),
          thread_([this] { Run(); }) {}
    ~ProgressDrawer() { Finish(); }
    ProgressDrawer(const ProgressDrawer&) = delete;
    ProgressDrawer& operator=(const ProgressDrawer&) = delete;

    // Relaxed order is enough as the counts guard no other data. A draw between the two stores may
    // pair a new total with an old count, which Update clamps.
    void Report(int done, int total) {
        total_.store(total, std::memory_order_relaxed);
        done_.store(done, std::memory_order_relaxed);
    }
    // Stops the thread, draws the last state and clears the bar, finished or not.
    void Finish() {
        if (!thread_.joinable()) return;
        {
            // Run holds the mutex from its test of finished_ until it waits, so setting the flag
            // under it cannot fall between the two and lose the wake-up.
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        wake_.notify_one();
        thread_.join();
        // Only after the join, so two threads never use progress_ at once.
        Draw();
        progress_.End();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!finished_) {
            wake_.wait_for(lock, std::chrono::duration<double>(RenderProgress::kRedrawSeconds));
            if (finished_) break;
            // Drawing without the lock lets Finish set the flag while the console is slow.
            lock.unlock();
            Draw();
            lock.lock();
        }
    }
    // Before the first Report the total is 0 and Update returns without drawing.
    void Draw() {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        progress_.Update(done_.load(std::memory_order_relaxed),
                         total_.load(std::memory_order_relaxed), elapsed.count());
    }

    RenderProgress progress_;
    const std::chrono::steady_clock::time_point start_;
    std::atomic<int> done_{0}, total_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread thread_;  // last: started once everything it uses is built
};

}  // namespace

bool RenderToPng(render::Scene& scene, render::RenderSettings settings,
                 const std::filesystem::path& file, std::string* error,
                 const std::string& progressNote, const RangeSoFar& range,
                 const std::vector<io::PngText>& texts) {
    // Checked before rendering, so that no time goes into a picture whose file is refused.
    if (!CheckOutputFile(file, error)) return false;
    std::string label = PathToUtf8(file.filename());
    if (!progressNote.empty()) label += " (" + progressNote + ")";
    RenderProgress progress(stderr, StandardErrorTerminal(), label);
    progress.SetRange(range);
    ProgressDrawer drawer(std::move(progress));
    // The callback holds a reference to drawer, which lives until this function returns, past the
    // end of Render.
    settings.progress = [&drawer](int done, int total) { drawer.Report(done, total); };
    settings.rgb8Only = true;
    render::Image image;
    render::RenderStats stats;
    const bool rendered = render::Render(scene, settings, image, &stats, error);
    // Comes before the test of rendered: the bar is gone by the time a caller prints the error or
    // the result line follows.
    drawer.Finish();
    if (!rendered) return false;
    const auto writing = std::chrono::steady_clock::now();
    if (!io::WritePngFile(file, image.width, image.height, image.rgb8, error, texts, stats.threads))
        return false;
    const std::chrono::duration<double> written = std::chrono::steady_clock::now() - writing;
    // The render's own time first, as it always was; the work around it after.
    char line[256];
    std::snprintf(line, sizeof line,
                  "%dx%d, %d thread%s, %.3f s, %.2f M samples/s; preparation %.3f s, PNG %.3f s",
                  image.width, image.height, stats.threads, stats.threads == 1 ? "" : "s",
                  stats.seconds, stats.SamplesPerSecond() / 1e6, stats.prepareSeconds,
                  written.count());
    std::cout << PathToUtf8(file) << ": " << line << "\n";
    return true;
}

namespace {

struct RenderOptions {
    std::string scene;
    PictureOptions picture{"render.png", "480x360"};
    std::string frame = "0";
    FrameOptions frames;
    std::string save;
};

constexpr CommandFailure Fail{"render"};

bool WriteSceneFile(const RenderHost& host, render::Scene& scene, const std::filesystem::path& file,
                    std::string* error) {
    // The whole scene is turned into bytes in memory first, so a failed save leaves an existing
    // file as it was.
    SceneSaveResult saved =
        SaveScene({&scene}, [&host](const ClassDesc* cd) { return host.LibraryOf(cd); });
    if (!saved.ok) return Refuse(error, "cannot save the scene: " + saved.error);
    return io::WriteFileReplacing(file, saved.bytes.data(), saved.bytes.size(), error);
}

int RunRender(const RenderOptions& o) {
    render::RenderSettings settings;
    std::string error;
    int frame = 0;
    if (!ParseSize(o.picture.size, settings.width, settings.height, &error)) return Fail(error);
    if (!ParseFrame(o.frame, frame, &error)) return Fail(error);
    const std::filesystem::path output = Utf8Path(o.picture.output);
    if (!CheckOutputFile(output, &error)) return Fail(error);
    if (!o.save.empty() && !CheckOutputFile(Utf8Path(o.save), &error, OutputKind::SCENE))
        return Fail(error);
    FramePlan plan;
    if (!PlanFrames(o.frames, false, frame, output, settings.height, plan, &error))
        return Fail(error);
    // The frames' records name the scene by its bytes.
    const std::string identity =
        o.scene.empty() ? "demo scene" : "scene file " + FileSha256Hex(Utf8Path(o.scene), nullptr);
    // FileSha256Hex gets no error string, so an unreadable scene file is not reported here; the
    // result of ReadSceneFile is what gets tested, further down.
    plan.sceneDigest =
        Sha256Hex(reinterpret_cast<const std::uint8_t*>(identity.data()), identity.size());
    settings.threads = CapThreads(o.picture.threads, "render");
    settings.time = FrameToTicks(frame);
    settings.samplesPerSide = o.picture.samples;

    RenderHost host;
    if (!host.Start(&error)) return Fail(error);

    int status = 0;
    if (o.scene.empty()) {
        RefPtr<render::Scene> scene = MakeRef<render::Scene>();
        if (!BuildDemoScene(host, *scene, &error))
            status = Fail("cannot build the demo scene: " + error);
        // Saved before the render, so the scene file is there even when the render then fails.
        if (!status && !o.save.empty() && !WriteSceneFile(host, *scene, Utf8Path(o.save), &error))
            status = Fail(error);
        if (!status && !RenderFrames(*scene, settings, plan, &error)) status = Fail(error);
        return status;
    }
    SceneLoadResult loaded = ReadSceneFile(o.scene);
    if (!loaded.ok) return Fail(loaded.error);
    // Without those objects the picture would be another one, and look finished.
    if (const std::string missing = MissingClassesLine(loaded, o.scene); !missing.empty())
        return Fail("cannot render: " + missing);
    render::Scene* scene = nullptr;
    // With several render scenes among the roots the last one is used. The class id test is what
    // justifies the unchecked cast.
    for (ReferenceTarget* r : loaded.roots.List())
        if (r && r->ClassID() == render::RENDER_SCENE_CLASS_ID)
            scene = static_cast<render::Scene*>(r);
    // A file edit --save wrote holds the edited object: it is shown as preview shows it, in
    // a scene of its own that goes before the file's objects.
    RefPtr<render::Scene> sample;
    const std::vector<MtlBase*> editable = EditableObjects(loaded.roots);
    if (!scene && !editable.empty()) {
        sample = MakeRef<render::Scene>();
        Mtl* mtl = SampleMaterial(editable.front(), &error);
        if (!mtl) return Fail(error);
        BuildPreviewScene(*sample, mtl);
        scene = sample.get();
    }
    if (!scene) status = Fail(o.scene + " holds no render scene, material or texture map");
    if (!status && !CheckBitmaps(scene, settings.time, &error)) status = Fail(error);
    if (!status && !o.save.empty() && !WriteSceneFile(host, *scene, Utf8Path(o.save), &error))
        status = Fail(error);
    if (!status && !RenderFrames(*scene, settings, plan, &error)) status = Fail(error);
    return status;
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* cmd =
        app.add_subcommand("render", "Render the demo scene, or a saved scene file, to a PNG");
    cmd->add_option("scene", options->scene,
                    "Scene file to render (default: the built-in demo scene)");
    AddPictureOptions(cmd, options->picture);
    CLI::Option* frame = cmd->add_option("-f,--frame", options->frame,
                                         "Frame to render, 30 a second, from " +
                                             std::to_string(-PLUGHOST_MAX_FRAME) + " to " +
                                             std::to_string(PLUGHOST_MAX_FRAME))
                             ->check(FrameForm())
                             ->capture_default_str();
    // Adds --frames, which the next line has to find: a single frame and a range cannot be given
    // together.
    AddFrameOptions(cmd, options->frames, false);
    frame->excludes(cmd->get_option("--frames"));
    cmd->add_option("--save", options->save, "Also write the rendered scene to this scene file");
    // Capturing the shared pointer keeps the fields alive that CLI11 fills during the parse; on a
    // zero status the callback returns normally and RunPlughost gives 0.
    cmd->callback([options] {
        if (const int status = RunRender(*options); status != 0) throw CLI::RuntimeError(status);
    });
}
