#include "task_record.h"

#include <hostapp/plugins/plugin_library.h>

#include <charconv>
#include <fstream>
#include <sstream>

std::filesystem::path TaskRecordPath(const std::filesystem::path& farmDir, const std::string& jobId,
                                     int task) {
    return farmDir / "tasks" / (jobId + "_" + std::to_string(task) + ".rec");
}

namespace {

bool ToInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end;
}

}  // namespace

TaskRecord ReadTaskRecord(const std::filesystem::path& file) {
    TaskRecord r;
    std::ifstream in(file, std::ios::binary);
    if (!in) return r;
    r.found = true;
    for (std::string line; std::getline(in, line);) {
        // A line without its end was cut short, or is still being written.
        if (in.eof()) break;
        std::istringstream words(line);
        std::string key, a, b, c;
        words >> key >> a;
        int number = 0;
        if (key == "node") {
            r.node = a;
        } else if (key == "exit" && ToInt(a, number)) {
            r.exitStatus = number;
        } else if (key == "frame" && ToInt(a, number) && words >> b >> c && b.size() == 64 &&
                   (c == "written" || c == "kept")) {
            r.frames.push_back({number, b, c == "kept"});
        }
    }
    return r;
}

bool AppendFrameLine(const std::filesystem::path& record, int frame, const std::string& sha256,
                     bool kept, const std::filesystem::path& file, std::string* error) {
    std::string name = PathToUtf8(file.filename());
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
    std::ofstream out(record, std::ios::binary | std::ios::app);
    out << "frame " << frame << " " << sha256 << (kept ? " kept " : " written ") << name << "\n";
    out.flush();
    if (out) return true;
    if (error) *error = "cannot write the task record " + PathToUtf8(record);
    return false;
}
