#include "frame_files.h"

#include "render_command.h"
#include "sha256.h"
#include "task_record.h"

#include <hostapp/plugins/plugin_library.h>

#include <iostream>

void AddFrameOptions(CLI::App* cmd, FrameOptions& options, bool countForm) {
    cmd->add_option("--frames", options.frames,
                    std::string(countForm ? "Frames N (0 to N-1), " : "Frames ") +
                        "A-B or A-B:STEP (30 a second), one file each numbered by the frame: "
                        "-o anim.png writes anim_0040.png for frame 40");
    cmd->add_option("--tile", options.tile,
                    "Band I/N: the I-th of N horizontal bands of the picture, from the top, to "
                    "NAME.bandIIofNN.png (plughost join-bands puts them together)");
    cmd->add_flag("--skip-existing", options.skipExisting,
                  "Leave the files of frames already written alone");
    // Between plughost farm and its tasks; no user's option.
    cmd->add_option("--task-record", options.taskRecord)->group("");
}

bool PlanFrames(const FrameOptions& options, bool countForm, int singleFrame,
                const std::filesystem::path& output, int height, FramePlan& plan,
                std::string* error) {
    plan = {};
    plan.skipExisting = options.skipExisting;
    plan.taskRecord = Utf8Path(options.taskRecord);
    if (!options.tile.empty()) {
        if (!ParseTileBand(options.tile, height, plan.band, error)) return false;
        plan.banded = true;
    }
    const auto add = [&](int frame, std::filesystem::path file) {
        if (plan.banded) file = BandPath(file, plan.band.index, plan.band.count);
        plan.items.push_back({frame, std::move(file)});
    };
    if (options.frames.empty()) {
        add(singleFrame, output);
        return true;
    }
    FrameRange range;
    if (!ParseFrameRange(options.frames, countForm, range, error)) return false;
    for (int i = 0; i < range.Count(); ++i) add(range.At(i), FramePath(output, range.At(i)));
    return true;
}

namespace {

// The frame's line in the task record, with the digest of the file as it is on the storage.
bool Record(const FramePlan& plan, const FramePlan::Item& item, bool kept, std::string* error) {
    if (plan.taskRecord.empty()) return true;
    const std::string sha256 = FileSha256Hex(item.file, error);
    return !sha256.empty() &&
           AppendFrameLine(plan.taskRecord, item.frame, sha256, kept, item.file, error);
}

}  // namespace

bool RenderFrames(render::Scene& scene, render::RenderSettings settings, const FramePlan& plan,
                  std::string* error) {
    if (plan.banded) {
        settings.bandTop = plan.band.top;
        settings.bandRows = plan.band.rows;
    }
    const std::size_t count = plan.items.size();
    for (std::size_t k = 0; k < count; ++k) {
        const FramePlan::Item& item = plan.items[k];
        std::error_code ec;
        if (plan.skipExisting && std::filesystem::is_regular_file(item.file, ec)) {
            std::cout << PathToUtf8(item.file) << ": there already, left alone\n";
            if (!Record(plan, item, true, error)) return false;
            continue;
        }
        settings.time = FrameToTicks(item.frame);
        // Which of the range's frames the progress is of.
        const std::string note =
            count > 1 ? "frame " + std::to_string(k + 1) + " of " + std::to_string(count)
                      : std::string();
        if (!RenderToPng(scene, settings, item.file, error, note) ||
            !Record(plan, item, false, error))
            return false;
        // A farm task's log then shows each frame as it is written.
        std::cout.flush();
    }
    return true;
}
