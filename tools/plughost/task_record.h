// The records farm tasks keep on the shared storage.
//
// The record each farm task keeps on the shared storage, FARM/tasks/JOB_TASK.rec: what the
// task itself says it did, so its outcome never depends on what the controller still
// remembers. One line each, words apart:
//   plughost task          the first line, written by the job script as the task starts
//   job 123 / task 4 / node n1
//   frame 12 SHA256 written FILE    for each frame (or band) plughost wrote, as it wrote it
//   frame 13 SHA256 kept FILE       one --skip-existing left alone, its record matching
//   exit 0                 the job script's last line, once plughost ended
// A task killed before it ended has no exit line. Threads: any; nothing is shared.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TaskRecord {
    struct Frame {
        int frame = 0;
        std::string sha256;
        bool kept = false;
    };
    bool found = false;  // the file was there
    std::string node;    // the Slurm node it ran on
    std::vector<Frame> frames;
    std::optional<int> exitStatus;
};

std::filesystem::path TaskRecordPath(const std::filesystem::path& farmDir, const std::string& jobId,
                                     int task);
// What the file holds; found false when it is missing or unreadable. Lines it does not know
// (or cut short by a task killed mid-write) are passed over.
TaskRecord ReadTaskRecord(const std::filesystem::path& file);
// Appends one frame line and flushes it; false with a one-line reason.
bool AppendFrameLine(const std::filesystem::path& record, int frame, const std::string& sha256,
                     bool kept, const std::filesystem::path& file, std::string* error);

// The record of one picture a farm task wrote, FARM/frames/PICTURE.rec: what it is a
// picture of, so --skip-existing leaves it alone only when it is the picture asked for.
// Lines "size 320x240", "samples 2", "scene SHA256" (of what was rendered: the scene
// file's bytes, or the preview's class and settings), "frame 40", "band 3/8" (or
// "band whole") and "sha256 SHA256" (of the picture's file).
struct FrameRecord {
    std::string size;
    int samples = 0;
    std::string scene;
    int frame = 0;
    std::string band;
    std::string sha256;
};
std::filesystem::path FrameRecordPath(const std::filesystem::path& recordDir,
                                      const std::filesystem::path& picture);
// Written whole or not at all; false with a one-line reason.
bool WriteFrameRecord(const std::filesystem::path& recordDir, const std::filesystem::path& picture,
                      const FrameRecord& record, std::string* error);
// Why the picture there is not the one wanted describes (its sha256 unused): no record,
// the first field that differs, or a file changed since its record; empty when it is.
std::string FrameRecordMismatch(const std::filesystem::path& recordDir,
                                const std::filesystem::path& picture, const FrameRecord& wanted);
