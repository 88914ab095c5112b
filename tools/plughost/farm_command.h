// plughost farm: renders a frame range (or the bands of one frame) as a Slurm job array,
// one task per chunk, and with --wait follows it to the end from the records the tasks keep
// in the farm folder (task_record.h); --attach follows a job submitted earlier, --status
// reads a job's records without Slurm. plughost join-bands puts the bands of a frame
// together into its picture. Submitting needs Slurm's programs and runs on Linux; the
// Windows build refuses farm in one line.
#pragma once
#include <CLI/CLI.hpp>

void AddFarmCommand(CLI::App& app);
void AddJoinBandsCommand(CLI::App& app);
