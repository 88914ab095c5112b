#include <hostapp/io/safe_write.h>

#include "error_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace io {

namespace {

namespace fs = std::filesystem;

std::string FileName(const fs::path& file) { return Utf8(file.filename()); }

bool AllOf(const std::string& text, bool (*test)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

#if defined(_WIN32)

std::string SystemReason(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
}

// The same file system entry seen through a name and through where the system says its
// open handle leads: Wine shows a Unix link as the file it leads to, with no reparse flag,
// and only the resolved name tells the two apart. The folder is resolved too, so a link
// among the folders above is no link of the file's own.
bool ResolvesElsewhere(const fs::path& file) {
    const auto finalPath = [](const fs::path& p, std::wstring& out) {
        HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        wchar_t buffer[4096];
        const DWORD n = GetFinalPathNameByHandleW(h, buffer, 4096, FILE_NAME_NORMALIZED);
        CloseHandle(h);
        if (n == 0 || n >= 4096) return false;
        out.assign(buffer, n);
        return true;
    };
    std::wstring resolved, folder;
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (ec || !finalPath(absolute, resolved) || !finalPath(absolute.parent_path(), folder))
        return false;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const std::wstring expected = folder + absolute.filename().wstring();
    return CompareStringOrdinal(resolved.c_str(), -1, expected.c_str(), -1, TRUE) != CSTR_EQUAL;
}

#endif

enum class Kind { MISSING, REGULAR, OTHER };

bool KindOf(const fs::path& file, Kind& kind, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        why = ec.message();
        return false;
    }
    kind = !fs::exists(status)           ? Kind::MISSING
           : fs::is_regular_file(status) ? Kind::REGULAR
                                         : Kind::OTHER;
#if defined(_WIN32)
    if (kind == Kind::REGULAR) {
        const DWORD attributes = GetFileAttributesW(file.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || ResolvesElsewhere(file)))
            kind = Kind::OTHER;
    }
#endif
    return true;
}

// A name no other writer has: the process, and a random part that differs between writers
// of one process and between processes whose numbers are the same (Wine's, another machine's).
fs::path TemporaryName(const fs::path& file, unsigned attempt) {
    thread_local std::mt19937_64 random{
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
#if defined(_WIN32)
    const unsigned long pid = GetCurrentProcessId();
#else
    const auto pid = static_cast<unsigned long>(getpid());
#endif
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%lu.%08llx%x.part", pid,
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFu), attempt);
    fs::path temp = file;
    temp += suffix;
    return temp;
}

// One temporary file, open for writing, locked while the writer lives.
class Temporary {
public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        Close();
        if (!renamed_ && !path_.empty()) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }

    // false with why; EEXIST (ERROR_FILE_EXISTS) in *exists.
    bool Create(const fs::path& path, bool& exists, std::string& why) {
        exists = false;
#if defined(_WIN32)
        // Shared for deletion, so it can be renamed while held open and locked.
        handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
            why = SystemReason(code);
            return false;
        }
        path_ = path;
        OVERLAPPED whole{};
        LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole);
#else
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            exists = errno == EEXIST;
            why = std::strerror(errno);
            return false;
        }
        path_ = path;
        // A lock of this open file, not of the process: another writer in this process, or
        // a cleaner, sees it too. Where the file system has no locks the file is simply
        // unheld, and the age bound keeps it.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd_, F_OFD_SETLK, &whole) != 0) fcntl(fd_, F_SETLK, &whole);
#endif
        return true;
    }

    bool Write(const void* bytes, std::size_t size, std::string& why) {
        const auto* p = static_cast<const char*>(bytes);
        while (size > 0) {
            constexpr std::size_t kChunk = std::size_t{1} << 30;
            const std::size_t n = std::min(size, kChunk);
#if defined(_WIN32)
            DWORD done = 0;
            if (!WriteFile(handle_, p, static_cast<DWORD>(n), &done, nullptr) || done == 0) {
                why = SystemReason(GetLastError());
                return false;
            }
#else
            const ssize_t done = write(fd_, p, n);
            if (done < 0 && errno == EINTR) continue;
            if (done == 0) errno = ENOSPC;
            if (done <= 0) {
                why = std::strerror(errno);
                return false;
            }
#endif
            p += done;
            size -= static_cast<std::size_t>(done);
        }
        // On the disk before the rename, so a crash cannot leave the new name on unwritten
        // data.
#if defined(_WIN32)
        if (!FlushFileBuffers(handle_)) {
            why = SystemReason(GetLastError());
            return false;
        }
#else
        if (fsync(fd_) != 0) {
            why = std::strerror(errno);
            return false;
        }
#endif
        return true;
    }

    // Renamed over target while still held, so no cleaner can take it between the two.
    bool RenameOver(const fs::path& target, std::string& why) {
#if defined(_WIN32)
        // Another writer's rename, or a reader, may hold the target a moment.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            if (MoveFileExW(path_.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                renamed_ = true;
                return true;
            }
            const DWORD code = GetLastError();
            const bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
                              code == ERROR_LOCK_VIOLATION;
            if (!held || std::chrono::steady_clock::now() > until) {
                why = SystemReason(code);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
#else
        if (std::rename(path_.c_str(), target.c_str()) != 0) {
            why = std::strerror(errno);
            return false;
        }
        renamed_ = true;
        return true;
#endif
    }

    bool Close(std::string* why = nullptr) {
#if defined(_WIN32)
        if (handle_ == INVALID_HANDLE_VALUE) return true;
        const bool ok = CloseHandle(handle_) != 0;
        if (!ok && why) *why = SystemReason(GetLastError());
        handle_ = INVALID_HANDLE_VALUE;
#else
        if (fd_ < 0) return true;
        const bool ok = close(fd_) == 0;
        if (!ok && why) *why = std::strerror(errno);
        fd_ = -1;
#endif
        return ok;
    }

private:
    fs::path path_;
    bool renamed_ = false;
#if defined(_WIN32)
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

// Whether a writer holds temp now; true when that cannot be told (kept, then).
bool Held(const fs::path& temp) {
#if defined(_WIN32)
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    OVERLAPPED whole{};
    const bool free = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                 MAXDWORD, MAXDWORD, &whole) != 0;
    if (free) UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(h);
    return !free;
#else
    const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno != ELOOP;  // a link is no one's file
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    bool held = fcntl(fd, F_OFD_GETLK, &whole) != 0 || whole.l_type != F_UNLCK;
    if (!held) {
        // A lock of the whole process, as a system without open-file locks takes it.
        struct flock old {};
        old.l_type = F_WRLCK;
        old.l_whence = SEEK_SET;
        held = fcntl(fd, F_GETLK, &old) != 0 || old.l_type != F_UNLCK;
    }
    close(fd);
    return held;
#endif
}

// Removes the temporaries of target's writers that died: unheld and untouched for
// STALE_TEMPORARY_SECONDS. A link or folder by such a name is removed only if a link.
void RemoveStaleTemporaries(const fs::path& target) {
    std::error_code ec;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string name = FileName(target);
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        if (!IsTemporaryNameOf(FileName(entry), name)) continue;
        std::error_code entryEc;
        const fs::file_status status = fs::symlink_status(entry, entryEc);
        if (entryEc || !(fs::is_regular_file(status) || fs::is_symlink(status))) continue;
        const auto written = fs::last_write_time(entry, entryEc);
        if (!fs::is_symlink(status) &&
            (entryEc || now - written < std::chrono::seconds(STALE_TEMPORARY_SECONDS) ||
             Held(entry)))
            continue;
        fs::remove(entry, entryEc);
    }
}

}  // namespace

bool IsTemporaryNameOf(const std::string& name, const std::string& target) {
    const std::string start = target + ".";
    const std::string end = ".part";
    if (name == target + end) return true;
    if (name.size() <= start.size() + end.size() || !name.starts_with(start) ||
        !name.ends_with(end))
        return false;
    const std::string middle = name.substr(start.size(), name.size() - start.size() - end.size());
    const std::size_t dot = middle.find('.');
    return dot != std::string::npos && AllOf(middle.substr(0, dot), IsDigit) &&
           AllOf(middle.substr(dot + 1), IsHex);
}

bool CheckReplaceable(const fs::path& file, std::string* error) {
    Kind kind = Kind::MISSING;
    std::string why;
    if (!KindOf(file, kind, why)) {
        SetError(error, "cannot write " + Utf8(file) + ": " + why);
        return false;
    }
    if (kind == Kind::OTHER) {
        SetError(error, "cannot write " + Utf8(file) +
                            ": it exists and is not a regular file (a link, folder or device)");
        return false;
    }
    return true;
}

bool WriteFileReplacing(const fs::path& file, const void* bytes, std::size_t size,
                        std::string* error) {
    if (!CheckReplaceable(file, error)) return false;
    RemoveStaleTemporaries(file);
    Temporary temp;
    std::string why;
    bool created = false;
    for (unsigned attempt = 0; attempt < 16 && !created; ++attempt) {
        bool exists = false;
        created = temp.Create(TemporaryName(file, attempt), exists, why);
        if (!created && !exists) break;
    }
    // The system's reason goes into the message: a full disk, a quota, a file size limit.
    const bool ok =
        created && temp.Write(bytes, size, why) && temp.RenameOver(file, why) && temp.Close(&why);
    if (!ok) {
        SetError(error, "cannot write " + Utf8(file) + ": " + why);
        return false;
    }
    return true;
}

}  // namespace io
