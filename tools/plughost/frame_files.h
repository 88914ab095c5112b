// What render and preview share for the frames they write: the options --frames, --tile and
// --skip-existing, the list of frames and files they give, and rendering that list, each
// file written whole or not at all (a task killed mid-frame leaves no partial picture).
// Threads: the calling thread; each frame renders on the renderer's own pool.
#pragma once
#include "frame_range.h"

#include <CLI/CLI.hpp>
#include <hostapp/render/renderer.h>

#include <filesystem>
#include <string>
#include <vector>

struct FrameOptions {
    std::string frames;  // empty: the command's single frame
    std::string tile;    // empty: the whole picture
    bool skipExisting = false;
    std::string taskRecord;    // a farm task's record (task_record.h), to add each frame to
    std::string frameRecords;  // the folder of the frames' records
};
// countForm: --frames also takes N for frames 0 to N-1.
void AddFrameOptions(CLI::App* cmd, FrameOptions& options, bool countForm);

struct FramePlan {
    struct Item {
        int frame = 0;
        std::filesystem::path file;
    };
    std::vector<Item> items;
    bool banded = false;
    TileBand band;
    bool skipExisting = false;
    std::filesystem::path taskRecord;    // empty: none
    std::filesystem::path frameRecords;  // empty: none; then --skip-existing keeps any file
    std::string sceneDigest;             // what the command renders, for the frames' records
};
// The frames to render and their files for a picture height rows tall: one frame to output
// unless --frames names a range (files numbered by frame); with --tile each file is the
// band's (BandPath). False with a one-line reason.
bool PlanFrames(const FrameOptions& options, bool countForm, int singleFrame,
                const std::filesystem::path& output, int height, FramePlan& plan,
                std::string* error);

// Renders every item of the plan at its frame, leaving a file that is there alone when the
// plan says so (one line on standard output each; with frame records only a file whose
// record says it is this picture), records each file written where the plan says; a band's
// file names its frame, band, picture and scene in its band record (frame_range.h), which
// join-bands checks. False at the first failure.
bool RenderFrames(render::Scene& scene, render::RenderSettings settings, const FramePlan& plan,
                  std::string* error);
