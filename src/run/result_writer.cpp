#include "run/result_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

ResultWriter::ResultWriter(std::size_t bufferSize)
    : buffer_(std::make_unique<char[]>(bufferSize)), capacity_(bufferSize) {}

ResultWriter::~ResultWriter() {
    if (fd_ >= 0) ::close(fd_);
}

void ResultWriter::fail(int code) {
    if (error_.empty()) error_ = std::strerror(code);
}

bool ResultWriter::open(const std::string& path) {
    path_ = path;
    error_.clear();
    used_ = 0;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fail(errno);
        return false;
    }
    return true;
}

void ResultWriter::writeAll(const char* data, std::size_t n) {
    while (n > 0 && error_.empty()) {
        const ssize_t done = ::write(fd_, data, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return;
        }
        if (done == 0) {
            fail(EIO);
            return;
        }
        data += done;
        n -= static_cast<std::size_t>(done);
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

}  // namespace quorvane
