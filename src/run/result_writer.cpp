#include "run/result_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "run/temporary_files.h"

namespace quorvane {

namespace {

// The mode a plain create would give: 0666 less the process's umask, read
// without changing it (umask() would, for every thread).
mode_t createMode() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

ResultWriter::ResultWriter(std::size_t bufferSize)
    : buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)), capacity_(bufferSize) {}

ResultWriter::~ResultWriter() {
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    discard();
}

void ResultWriter::openDescriptor(int fd, const std::string& label) {
    discard();
    path_ = label;
    error_.clear();
    used_ = 0;
    fd_ = fd;
    ownsFd_ = false;
}

void ResultWriter::fail(int code) {
    if (error_.empty()) error_ = std::strerror(code);
}

bool ResultWriter::open(const std::string& path) {
    discard();
    ownsFd_ = true;
    streamTarget_ = false;
    published_ = replaced_ = false;
    path_ = path;
    error_.clear();
    used_ = 0;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);
        return false;
    }
    // A device or a pipe named as the result (/dev/null, /dev/stdout, a
    // FIFO) is written to as it is: it cannot be replaced, and must never be.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            fail(errno);
            return false;
        }
        ownsFd_ = true;
        streamTarget_ = true;
        return true;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string error;
    fd_ = createTemporaryFile(folder + "." + name + ".", "", temporary_, error);
    if (fd_ < 0) {
        error_ = error;
        return false;
    }
    if (::fchmod(fd_, createMode()) != 0) fail(errno);
    return error_.empty();
}

void ResultWriter::writeAll(const char* data, std::size_t n) {
    ::iovec piece{const_cast<char*>(data), n};
    writeAllGathered(&piece, 1);
}

void ResultWriter::writeAllGathered(::iovec* pieces, int count) {
    while (error_.empty()) {
        // Empty pieces are passed over: a call with nothing but those would
        // write nothing and look like a device that takes no more.
        while (count > 0 && pieces->iov_len == 0) {
            ++pieces;
            --count;
        }
        if (count == 0) return;
        const ssize_t done = ::writev(fd_, pieces, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return;
        }
        if (done == 0) {
            fail(EIO);
            return;
        }
        // Past the pieces written whole, into the one written in part.
        auto left = static_cast<std::size_t>(done);
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
}

void ResultWriter::writePieces(std::span<const std::string_view> pieces) {
    flush();
    constexpr std::size_t kGathered = 1024;  // IOV_MAX on Linux
    ::iovec gathered[kGathered];
    while (!pieces.empty() && fd_ >= 0 && error_.empty()) {
        int count = 0;
        for (; count < static_cast<int>(kGathered) && static_cast<std::size_t>(count) < pieces.size(); ++count) {
            const std::string_view piece = pieces[static_cast<std::size_t>(count)];
            gathered[count] = {const_cast<char*>(piece.data()), piece.size()};
        }
        writeAllGathered(gathered, count);
        pieces = pieces.subspan(static_cast<std::size_t>(count));
    }
}

void ResultWriter::flush() {
    if (used_ > 0 && fd_ >= 0) writeAll(buffer_.get(), used_);
    used_ = 0;
}

void ResultWriter::writeLarge(std::string_view text) {
    if (text.size() >= capacity_) {
        flush();
        if (fd_ >= 0) writeAll(text.data(), text.size());
        return;
    }
    if (capacity_ - used_ < text.size()) flush();
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

bool ResultWriter::close() {
    if (fd_ < 0) return false;
    flush();
    if (!ownsFd_) {
        fd_ = -1;
        return error_.empty();
    }
    if (streamTarget_) {
        if (::close(fd_) != 0) fail(errno);
        fd_ = -1;
        return error_.empty();
    }
    // A file whose name was removed while it was written (its folder
    // deleted, say) holds results nobody can find: that is a failure too.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0 && error_.empty()) {
        error_ = "the file was removed while it was written";
    }
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    return error_.empty();
}

bool ResultWriter::publish() {
    if (!ownsFd_ || streamTarget_) return error_.empty();
    if (temporary_.empty() || fd_ >= 0 || !error_.empty() || published_) return false;
    // An earlier file is exchanged with the new one and waits under the
    // temporary name until the writer goes, so that `unpublish` can put it
    // back; a free name is taken only while it is still free. A file system
    // that cannot exchange gets a plain rename, which cannot be undone.
    const char* from = temporary_.c_str();
    const char* to = path_.c_str();
    struct stat existing {};
    if (::lstat(to, &existing) == 0 && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);  // a folder made at the name during the run is not exchanged away
        return false;
    }
    for (int attempt = 0; attempt < 3 && !published_; ++attempt) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
            replaced_ = published_ = true;
        } else if (errno == ENOENT && ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
            published_ = true;
        } else if (errno == EEXIST) {
            continue;  // another run took the name meanwhile: exchange with its file
        } else if ((errno == EINVAL || errno == ENOSYS) && ::rename(from, to) == 0) {
            published_ = true;
        } else {
            fail(errno);
            return false;
        }
    }
    if (!published_) {
        fail(EEXIST);
        return false;
    }
    if (!replaced_) {
        forgetTemporaryFile(temporary_);
        temporary_.clear();
    }
    return true;
}

void ResultWriter::unpublish() {
    if (!published_) return;
    if (replaced_) {
        // The earlier file goes back; the new one is removed with the temporary name.
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) != 0) return;
    } else {
        ::unlink(path_.c_str());
    }
    published_ = replaced_ = false;
}

void ResultWriter::discard() {
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    forgetTemporaryFile(temporary_);
    temporary_.clear();
    published_ = replaced_ = false;  // a publish can no longer be undone
}

}  // namespace quorvane
