/*
 * Keeps two kinds of text record: a task's log, which grows by one line per frame, and a small
 * file per picture holding the properties it was rendered with. The task reader uses complete
 * lines only, so it can run while a task is still appending. A picture's record is replaced as a
 * whole and later compared with the properties wanted. Writers and readers share their keywords
 * only by spelling, so a change to one needs the same change in the other.
 */
#include "task_record.h"

#include "sha256.h"

#include <hostapp/io/safe_write.h>
#include <hostapp/plugins/plugin_library.h>

#include <charconv>
#include <fstream>
#include <sstream>

std::filesystem::path TaskRecordPath(const std::filesystem::path& farmDir, const std::string& jobId,
                                     int task) {
    return farmDir / "tasks" / (jobId + "_" + std::to_string(task) + ".rec");
}

namespace {

// The whole text must be a number: "12" passes, while "12x" and empty text fail. value may change
// even on failure ("12x" leaves 12 in it), so callers go by the result.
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
            // The digest is checked for its length only, the 64 hex digits of a SHA-256. Repeated
            // frame numbers stay separate entries, in file order.
            r.frames.push_back({number, b, c == "kept"});
        }
    }
    return r;
}

bool AppendFrameLine(const std::filesystem::path& record, int frame, const std::string& sha256,
                     bool kept, const std::filesystem::path& file, std::string* error) {
    // A line break in the file name would split the record line in two, so control characters
    // become '?'. The cast keeps the bytes of UTF-8 text, which may be negative as plain char.
    std::string name = PathToUtf8(file.filename());
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
    std::ofstream out(record, std::ios::binary | std::ios::app);
    out << "frame " << frame << " " << sha256 << (kept ? " kept " : " written ") << name << "\n";
    // Output is buffered, so a full disk may show only at the flush; the stream is tested after
    // it.
    out.flush();
    if (out) return true;
    if (error) *error = "cannot write the task record " + PathToUtf8(record);
    return false;
}

std::filesystem::path FrameRecordPath(const std::filesystem::path& recordDir,
                                      const std::filesystem::path& picture) {
    // The suffix is added rather than put in place of the extension, so "a.png" and "a.exr" keep
    // separate records. The picture's folder is dropped, so pictures of one name share a record
    // within recordDir.
    std::filesystem::path name = picture.filename();
    name += ".rec";
    return recordDir / name;
}

bool WriteFrameRecord(const std::filesystem::path& recordDir, const std::filesystem::path& picture,
                      const FrameRecord& record, std::string* error) {
    const std::string text = "plughost frame\nsize " + record.size + "\nsamples " +
                             std::to_string(record.samples) + "\nscene " + record.scene +
                             "\nframe " + std::to_string(record.frame) + "\nband " + record.band +
                             "\nsha256 " + record.sha256 + "\n";
    return io::WriteFileReplacing(FrameRecordPath(recordDir, picture), text.data(), text.size(),
                                  error);
}

std::string FrameRecordMismatch(const std::filesystem::path& recordDir,
                                const std::filesystem::path& picture, const FrameRecord& wanted) {
    std::ifstream in(FrameRecordPath(recordDir, picture), std::ios::binary);
    if (!in) return "no record of it";
    FrameRecord had;
    // Frame 0 is also the default, so without this flag a record with no frame line would match a
    // request for frame 0.
    bool frameSeen = false;
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "size") had.size = value;
        // An unreadable count becomes -1, so it cannot match a wanted count of 0 or more.
        if (key == "samples" && !ToInt(value, had.samples)) had.samples = -1;
        if (key == "scene") had.scene = value;
        if (key == "frame") frameSeen = ToInt(value, had.frame);
        if (key == "band") had.band = value;
        if (key == "sha256") had.sha256 = value;
    }
    if (had.size != wanted.size) return "its record says " + had.size + ", not " + wanted.size;
    if (had.samples != wanted.samples)
        return "its record says samples " + std::to_string(had.samples) + ", not " +
               std::to_string(wanted.samples);
    if (had.scene != wanted.scene) return "its record is of another scene";
    if (!frameSeen || had.frame != wanted.frame)
        return "its record is of another frame than " + std::to_string(wanted.frame);
    if (had.band != wanted.band) return "its record says band " + had.band + ", not " + wanted.band;
    // The hash comes last because it reads the whole picture, and a differing field makes that
    // needless. A picture that cannot be read returns the hash function's reason as the mismatch.
    std::string error;
    const std::string now = FileSha256Hex(picture, &error);
    if (now.empty()) return error;
    if (now != had.sha256) return "the file changed since its record";
    return {};
}
