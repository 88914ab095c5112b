// Chunk reading and writing in memory.
#include <hostapp/check/check.h>
#include <hostapp/scenefile/scene_file.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A header is a 2-byte ID and a 4-byte content length, so content starts 6 bytes after the chunk's
// own start.
constexpr std::size_t kHeaderBytes = 6;
// Deeper nesting than any object writes; a file asking for more is hostile.
constexpr std::size_t kMaxDepth = 256;
// A callback that keeps registering callbacks must not hang the loader.
constexpr int kMaxCallbackRounds = 64;

}  // namespace

// Remembers the header's offset rather than a pointer, since growing bytes_ can move the buffer.
// The four zero bytes hold the length's place until EndChunk knows it.
void MemorySave::BeginChunk(USHORT_ID id) {
    open_.push_back(bytes_.size());
    bytes_.push_back(static_cast<std::uint8_t>(id));
    bytes_.push_back(static_cast<std::uint8_t>(id >> 8));
    bytes_.insert(bytes_.end(), 4, 0);
}

void MemorySave::EndChunk() {
    if (open_.empty()) {
        failed_ = true;
        return;
    }
    std::size_t at = open_.back();
    open_.pop_back();
    // A chunk begun at offset 10 with 5 content bytes ends at size 21: 21 - 10 - 6 = 5, written
    // over bytes 12 to 15. Nested chunks count with their headers.
    std::size_t len = bytes_.size() - at - kHeaderBytes;
    if (len > std::numeric_limits<std::uint32_t>::max()) {
        failed_ = true;
        return;
    }
    WriteLE32(static_cast<std::uint32_t>(len), bytes_.data() + at + 2);
}

IOResult MemorySave::Write(const void* buf, ULONG nbytes, ULONG* nwritten) {
    if (nwritten) *nwritten = 0;
    if (nbytes && !buf) return IO_ERROR;
    const auto* p = static_cast<const std::uint8_t*>(buf);
    bytes_.insert(bytes_.end(), p, p + nbytes);
    if (nwritten) *nwritten = nbytes;
    return IO_OK;
}

IOResult MemorySave::WriteWString(const MCHAR* s) {
    std::size_t n = 0;
    while (s && s[n]) ++n;
    // Runs one step past the last character to write the zero unit; a null s writes that unit
    // alone.
    for (std::size_t i = 0; i <= n; ++i) {
        auto u = i < n ? static_cast<std::uint16_t>(s[i]) : std::uint16_t{0};
        bytes_.push_back(static_cast<std::uint8_t>(u));
        bytes_.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return IO_OK;
}

MemoryLoad::MemoryLoad(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(data ? size : 0) {}

MemoryLoad::~MemoryLoad() {
    for (PostLoadCallback* cb : pending_) delete cb;
}

IOResult MemoryLoad::OpenChunk() {
    std::size_t limit = open_.empty() ? size_ : open_.back().end;
    // The end of the parent (or of the data) is the normal way a loop over sibling chunks stops,
    // so it does not mark the data corrupt.
    if (pos_ >= limit) return IO_END;
    if (open_.size() >= kMaxDepth || limit - pos_ < kHeaderBytes) {
        corrupt_ = true;
        return IO_ERROR;
    }
    const std::uint8_t* h = data_ + pos_;
    auto id = static_cast<USHORT_ID>(h[0] | h[1] << 8);
    std::size_t len = ReadLE32(h + 2);
    // Compared by subtraction, so a huge length cannot wrap; the check above ensures the header
    // fits. With 20 bytes left, a length of 14 passes and 15 fails.
    if (len > limit - pos_ - kHeaderBytes) {
        corrupt_ = true;
        return IO_ERROR;
    }
    pos_ += kHeaderBytes;
    open_.push_back({id, pos_, pos_ + len});
    return IO_OK;
}

USHORT_ID MemoryLoad::CurChunkID() { return open_.empty() ? USHORT_ID{0} : open_.back().id; }

// The whole content length, however much has already been read.
ULONG MemoryLoad::CurChunkLength() {
    return open_.empty() ? ULONG{0} : static_cast<ULONG>(open_.back().end - open_.back().begin);
}

IOResult MemoryLoad::CloseChunk() {
    if (open_.size() <= fence_) return IO_ERROR;
    // Jumps over whatever content was not read, so the next OpenChunk starts at the following
    // sibling.
    pos_ = open_.back().end;
    open_.pop_back();
    return IO_OK;
}

IOResult MemoryLoad::Read(void* buf, ULONG nbytes, ULONG* nread) {
    if (nread) *nread = 0;
    if (open_.empty() || (nbytes && !buf)) return IO_ERROR;
    // Opening checks each chunk lies in its parent; reads and closes never pass its end.
    DROX_CHECK_LE(pos_, open_.back().end);
    DROX_CHECK_LE(open_.back().end, size_);
    // Asked for 8 bytes with 5 left, it copies 5, moves past them and answers IO_ERROR.
    std::size_t avail = open_.back().end - pos_;
    std::size_t n = std::min<std::size_t>(nbytes, avail);
    if (n) std::memcpy(buf, data_ + pos_, n);
    pos_ += n;
    if (nread) *nread = static_cast<ULONG>(n);
    return n == nbytes ? IO_OK : IO_ERROR;
}

IOResult MemoryLoad::ReadWStringChunk(MSTR& s) {
    if (open_.empty()) return IO_ERROR;
    std::size_t end = open_.back().end;
    DROX_CHECK_LE(pos_, end);
    DROX_CHECK_LE(end, size_);
    std::basic_string<MCHAR> text;
    while (end - pos_ >= 2) {
        auto u = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        if (u == 0) break;
        text.push_back(static_cast<MCHAR>(u));
    }
    // Skips what follows the zero unit, and an odd last byte, so a second read of this chunk gives
    // an empty string.
    pos_ = end;
    s = MSTR(text.c_str(), text.size());
    return IO_OK;
}

void MemoryLoad::RegisterPostLoadCallback(PostLoadCallback* cb) {
    // A callback already waiting is ignored, which keeps it from running or being deleted twice.
    if (!cb || !pendingSet_.insert(cb).second) return;
    pending_.push_back(cb);
}

void MemoryLoad::RunPostLoadCallbacks() {
    for (int round = 0; round < kMaxCallbackRounds && !pending_.empty(); ++round) {
        struct Ready {
            int priority;
            PostLoadCallback* cb;
        };
        std::vector<Ready> batch;
        batch.reserve(pending_.size());
        // Priorities are asked once, before any proc runs, so the sort compares fixed numbers.
        for (PostLoadCallback* cb : pending_) batch.push_back({cb->Priority(), cb});
        // Emptied before the procs run: new registrations then wait for the next round, and the
        // destructor cannot delete a callback already handed to proc.
        pending_.clear();
        pendingSet_.clear();
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Ready& a, const Ready& b) { return a.priority < b.priority; });
        // proc hands the callback back to itself: it is never touched after.
        for (const Ready& r : batch) r.cb->proc(this);
    }
}

// The caller keeps the returned outer fence and gives it back to EndObject.
std::size_t MemoryLoad::BeginObject() {
    std::size_t outer = fence_;
    fence_ = open_.size();
    return outer;
}

void MemoryLoad::EndObject(std::size_t outerFence) {
    // Fences nest: an object's own Load cannot close below its fence.
    DROX_CHECK_LE(outerFence, fence_);
    DROX_CHECK_LE(fence_, open_.size());
    // Each step moves pos_ to the end of the chunk it closes, so reading resumes after everything
    // the object left open.
    while (open_.size() > fence_) {
        pos_ = open_.back().end;
        open_.pop_back();
    }
    fence_ = outerFence;
}
