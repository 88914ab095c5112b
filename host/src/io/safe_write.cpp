#include <hostapp/io/safe_write.h>

#include "error_text.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace io {

namespace {

// A new file, never an existing one or whatever a link there points at.
int CreateExclusive(const std::filesystem::path& file) {
#if defined(_WIN32)
    return _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

bool WriteAll(int fd, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        constexpr std::size_t kChunk = std::size_t{1} << 30;
        const std::size_t n = size < kChunk ? size : kChunk;
#if defined(_WIN32)
        const int done = _write(fd, p, static_cast<unsigned>(n));
#else
        const ssize_t done = write(fd, p, n);
#endif
        if (done < 0 && errno == EINTR) continue;
        if (done == 0) errno = ENOSPC;
        if (done <= 0) return false;
        p += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// On the disk before the rename, so a crash cannot leave the new name on unwritten data.
bool FlushFile(int fd) {
#if defined(_WIN32)
    return _commit(fd) == 0;
#else
    return fsync(fd) == 0;
#endif
}

int CloseFile(int fd) {
#if defined(_WIN32)
    return _close(fd);
#else
    return close(fd);
#endif
}

}  // namespace

bool WriteFileReplacing(const std::filesystem::path& file, const void* bytes, std::size_t size,
                        std::string* error) {
    std::error_code ec;
    const std::filesystem::file_status target = std::filesystem::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        SetError(error, "cannot write " + Utf8(file) + ": " + ec.message());
        return false;
    }
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target)) {
        SetError(error, "cannot write " + Utf8(file) +
                            ": it exists and is not a regular file (a link, folder or device)");
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".part";
    int fd = CreateExclusive(temp);
    if (fd < 0 && errno == EEXIST) {
        // A leftover of an interrupted write: removed as the name it is, never followed.
        const auto stale = std::filesystem::symlink_status(temp, ec);
        if (std::filesystem::is_regular_file(stale) || std::filesystem::is_symlink(stale))
            std::filesystem::remove(temp, ec);
        fd = CreateExclusive(temp);
    }
    if (fd < 0) {
        SetError(error, "cannot write " + Utf8(file) + ": " + std::strerror(errno));
        return false;
    }
    // The system's reason goes into the message: a full disk, a quota, a file size limit.
    bool ok = WriteAll(fd, bytes, size) && FlushFile(fd);
    std::string why = ok ? "" : std::strerror(errno);
    if (CloseFile(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok) std::filesystem::rename(temp, file, ec);
    if (ok && ec) why = ec.message();
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        SetError(error, "cannot write " + Utf8(file) + ": " + why);
        return false;
    }
    return true;
}

}  // namespace io
