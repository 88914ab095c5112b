/*
 * Loads PNG pictures through a table keyed by path, size and modification time, and counts their
 * decoded bytes against a budget. A load first looks for a picture still alive, then decodes with
 * no lock held, reserving its bytes through a callback. The reservation then passes to the deleter
 * of the shared pixels, or is handed back when the load fails. The table holds weak pointers, so
 * it never keeps a picture alive itself. The table and the byte count share one lock.
 */
#include <hostapp/bitmap/picture_cache.h>

#include <map>
#include <mutex>
#include <new>
#include <tuple>

namespace bitmap {

namespace {

// The path is kept as normalized text, so a/./b.png and a/b.png share an entry, while a new size
// or time makes a different one.
struct Key {
    std::string path;
    std::uintmax_t size;
    long long mtime;
    bool operator<(const Key& o) const {
        return std::tie(path, size, mtime) < std::tie(o.path, o.size, o.mtime);
    }
};

// Rounds up, so 1 byte reads as 1 MiB and 1048577 bytes as 2.
std::string MiB(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); }

}  // namespace

struct PictureCache::State {
    struct Entry {
        std::weak_ptr<const std::vector<std::uint8_t>> rgba;
        int width = 0, height = 0;
    };
    explicit State(std::uint64_t b) : budget(b) {}
    const std::uint64_t budget;
    mutable std::mutex lock;
    std::map<Key, Entry> table;
    std::uint64_t live = 0;
};

PictureCache::PictureCache(std::uint64_t budget) : state_(std::make_shared<State>(budget)) {}

std::uint64_t PictureCache::LiveBytes() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->live;
}

PictureCache::Picture PictureCache::Load(const std::filesystem::path& file, bool reread) {
    Picture out;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) absolute = file;
    const auto u8 = absolute.lexically_normal().u8string();
    Key key{std::string(u8.begin(), u8.end()), std::filesystem::file_size(file, ec),
            std::filesystem::last_write_time(file, ec).time_since_epoch().count()};
    const bool known = !ec;
    State& s = *state_;
    if (known && !reread) {
        std::lock_guard<std::mutex> hold(s.lock);
        auto it = s.table.find(key);
        if (it != s.table.end()) {
            if (Pixels shared = it->second.rgba.lock()) {
                out.status = io::PngReadStatus::Ok;
                out.width = it->second.width;
                out.height = it->second.height;
                out.rgba = std::move(shared);
                return out;
            }
        }
    }
    std::uint64_t reserved = 0;
    // Test and addition happen under one lock, so two loads cannot both claim the last free bytes.
    // With 500 MiB live of 512, a picture of 12 MiB passes and one of 13 is refused.
    auto admit = [&](std::uint64_t bytes, std::string& why) {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.live + bytes > s.budget) {
            why = "its picture needs " + MiB(bytes) + " MiB decoded, and with the " + MiB(s.live) +
                  " MiB of pictures already in memory that passes the " + MiB(s.budget) +
                  " MiB budget for decoded pictures";
            return false;
        }
        s.live += bytes;
        reserved = bytes;
        return true;
    };
    std::vector<std::uint8_t> rgba;
    out.status = io::ReadPngFile(file, out.width, out.height, rgba, &out.why, admit);
    // Weak: the table's weak pointers keep the pictures' deleters, which must not keep the
    // table in turn.
    auto release = [weak = std::weak_ptr<State>(state_)](std::uint64_t bytes) {
        // Once the cache is gone there is no count left to correct.
        if (std::shared_ptr<State> state = weak.lock()) {
            std::lock_guard<std::mutex> hold(state->lock);
            state->live -= bytes;
        }
    };
    if (out.status != io::PngReadStatus::Ok) {
        if (reserved) release(reserved);
        return out;
    }
    auto* owned = new (std::nothrow) std::vector<std::uint8_t>(std::move(rgba));
    if (!owned) release(reserved);
    try {
        // The deleter gives the bytes back when the last bitmap lets the picture go (and
        // runs as well when the shared pointer cannot be made).
        if (owned)
            out.rgba = Pixels(owned, [release, reserved](const std::vector<std::uint8_t>* p) {
                delete p;
                release(reserved);
            });
    } catch (const std::bad_alloc&) {
        // The deleter has already freed the vector and returned its bytes, so only the pointer is
        // cleared for the check below.
        owned = nullptr;
    }
    if (!owned) return Picture{io::PngReadStatus::Invalid, 0, 0, nullptr, "out of memory"};
    if (known) {
        // Declared before the lock guard so that it is destroyed after the unlock: its deleter
        // takes the same non-recursive mutex and would deadlock under it.
        Pixels loser;  // a picture of the same file decoded meanwhile wins; freed unlocked
        std::lock_guard<std::mutex> hold(s.lock);
        State::Entry& e = s.table[key];
        if (Pixels other = reread ? nullptr : e.rgba.lock()) {
            loser = std::move(out.rgba);
            out.rgba = std::move(other);
        } else {
            e = {out.rgba, out.width, out.height};
        }
        // Entries of pictures no longer alive are dropped as the table is used.
        for (auto it = s.table.begin(); it != s.table.end();)
            it = it->second.rgba.expired() ? s.table.erase(it) : std::next(it);
    }
    return out;
}

}  // namespace bitmap
