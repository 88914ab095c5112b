// plughost render [SCENE]: renders the built-in demo scene, or a saved scene file, to PNG.
// Also what the preview command shares with it: rendering to a file with progress on
// standard error while that is a terminal, and the one-line summary on standard output.
#pragma once
#include <CLI/CLI.hpp>
#include <hostapp/render/renderer.h>

#include <filesystem>
#include <string>

void AddRenderCommand(CLI::App& app);

// Renders and writes file; false with a one-line reason.
bool RenderToPng(render::Scene& scene, render::RenderSettings settings,
                 const std::filesystem::path& file, std::string* error);
// "WxH" into width and height.
bool ParseSize(const std::string& text, int& width, int& height);
std::filesystem::path Utf8Path(const std::string& text);
// Host ticks of a frame at 30 frames a second.
constexpr TimeValue FrameToTicks(int frame) {
    return static_cast<TimeValue>(frame * (TIME_TICKSPERSEC / 30));
}
