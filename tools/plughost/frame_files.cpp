#include "frame_files.h"

#include "option_forms.h"
#include "render_command.h"
#include "sha256.h"
#include "task_record.h"

#include <hostapp/plugins/plugin_library.h>

#include <algorithm>
#include <chrono>
#include <iostream>

void AddFrameOptions(CLI::App* cmd, FrameOptions& options, bool countForm) {
    cmd->add_option("--frames", options.frames,
                    std::string(countForm ? "Frames N (0 to N-1), " : "Frames ") +
                        "A-B or A-B:STEP (30 a second), one file each numbered by the frame: "
                        "-o anim.png writes anim_0040.png for frame 40")
        ->check(FrameRangeForm(countForm));
    cmd->add_option("--tile", options.tile,
                    "Band I/N: the I-th of N horizontal bands of the picture, from the top, to "
                    "NAME.bandIIofNN.png (plughost join-bands puts them together)")
        ->check(TileForm());
    cmd->add_flag("--skip-existing", options.skipExisting,
                  "Leave the files of frames already written alone");
    // Between plughost farm and its tasks; no user's option.
    cmd->add_option("--task-record", options.taskRecord)->group("");
    cmd->add_option("--frame-records", options.frameRecords)->group("");
}

bool PlanFrames(const FrameOptions& options, bool countForm, int singleFrame,
                const std::filesystem::path& output, int height, FramePlan& plan,
                std::string* error) {
    plan = {};
    plan.skipExisting = options.skipExisting;
    plan.taskRecord = Utf8Path(options.taskRecord);
    plan.frameRecords = Utf8Path(options.frameRecords);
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

FrameRecord Wanted(const FramePlan& plan, const render::RenderSettings& settings, int frame) {
    FrameRecord r;
    r.size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    r.samples = settings.samplesPerSide;
    r.scene = plan.sceneDigest;
    r.frame = frame;
    r.band = plan.banded ? std::to_string(plan.band.index) + "/" + std::to_string(plan.band.count)
                         : "whole";
    return r;
}

// What a band's file says of itself: the scene as the plan names it, with the settings that
// shape its pixels beyond the size.
BandRecord BandOf(const FramePlan& plan, const render::RenderSettings& settings, int frame) {
    const std::string identity = plan.sceneDigest + " samples " +
                                 std::to_string(settings.samplesPerSide) + " ray levels " +
                                 std::to_string(settings.maxRayLevel);
    return {frame,
            plan.band.index,
            plan.band.count,
            settings.width,
            settings.height,
            Sha256Hex(reinterpret_cast<const std::uint8_t*>(identity.data()), identity.size())};
}

// The picture's records, with the digest of the file as it is on the storage: its own (for
// one it wrote) and its line in the task record.
bool Record(const FramePlan& plan, const render::RenderSettings& settings,
            const FramePlan::Item& item, bool kept, std::string* error) {
    if (plan.taskRecord.empty() && plan.frameRecords.empty()) return true;
    FrameRecord record = Wanted(plan, settings, item.frame);
    record.sha256 = FileSha256Hex(item.file, error);
    if (record.sha256.empty()) return false;
    if (!kept && !plan.frameRecords.empty() &&
        !WriteFrameRecord(plan.frameRecords, item.file, record, error))
        return false;
    return plan.taskRecord.empty() ||
           AppendFrameLine(plan.taskRecord, item.frame, record.sha256, kept, item.file, error);
}

}  // namespace

bool RenderFrames(render::Scene& scene, render::RenderSettings settings, const FramePlan& plan,
                  std::string* error) {
    if (plan.banded) {
        settings.bandTop = plan.band.top;
        settings.bandRows = plan.band.rows;
    }
    const std::size_t count = plan.items.size();
    // Whether a frame already written is left alone: with --skip-existing, when its record
    // (if the farm keeps them) says it is this job's picture; `why` says what differs.
    const auto leftAlone = [&](const FramePlan::Item& item, std::string* why) {
        std::error_code ec;
        if (!plan.skipExisting || !std::filesystem::is_regular_file(item.file, ec)) return false;
        const std::string other = plan.frameRecords.empty()
                                      ? std::string()
                                      : FrameRecordMismatch(plan.frameRecords, item.file,
                                                            Wanted(plan, settings, item.frame));
        if (why) *why = other;
        return other.empty();
    };
    // For the whole range's estimate: the frames still to come and what those done took.
    RangeSoFar range;
    for (const FramePlan::Item& item : plan.items)
        range.framesAfter += leftAlone(item, nullptr) ? 0 : 1;
    double seconds = 0.0;
    int rendered = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const FramePlan::Item& item = plan.items[k];
        std::string other;
        if (leftAlone(item, &other)) {
            std::cout << PathToUtf8(item.file) << ": there already, left alone\n";
            if (!Record(plan, settings, item, true, error)) return false;
            continue;
        }
        if (!other.empty())
            std::cout << PathToUtf8(item.file) << ": there already, rendered again (" << other
                      << ")\n";
        settings.time = FrameToTicks(item.frame);
        // Which of the range's frames the progress is of.
        const std::string note =
            count > 1 ? "frame " + std::to_string(k + 1) + " of " + std::to_string(count)
                      : std::string();
        range.framesAfter = std::max(range.framesAfter - 1, 0);
        range.secondsPerFrame = rendered > 0 ? seconds / rendered : 0.0;
        const auto start = std::chrono::steady_clock::now();
        std::vector<io::PngText> texts;
        if (plan.banded)
            texts.push_back({BAND_RECORD_KEY, BandRecordText(BandOf(plan, settings, item.frame))});
        if (!RenderToPng(scene, settings, item.file, error, note, range, texts)) return false;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rendered;
        if (!Record(plan, settings, item, false, error)) return false;
        // A farm task's log then shows each frame as it is written.
        std::cout.flush();
    }
    return true;
}
