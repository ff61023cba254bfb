#include "run/result_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane {

ResultWriter::ResultWriter(std::size_t bufferSize)
    : buffer_(std::make_unique<char[]>(bufferSize)), capacity_(bufferSize) {}

ResultWriter::~ResultWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool ResultWriter::open(const std::string& path) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        errorCode_ = errno;
        return false;
    }
    errorCode_ = 0;
    used_ = 0;
    return true;
}

void ResultWriter::writeAll(const char* data, std::size_t n) {
    while (n > 0 && errorCode_ == 0) {
        const ssize_t done = ::write(fd_, data, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            errorCode_ = errno;
            return;
        }
        if (done == 0) {
            errorCode_ = EIO;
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

void ResultWriter::write(std::string_view text) {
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
    if (::close(fd_) != 0 && errorCode_ == 0) errorCode_ = errno;
    fd_ = -1;
    return errorCode_ == 0;
}

std::string ResultWriter::error() const { return errorCode_ != 0 ? std::strerror(errorCode_) : std::string(); }

}  // namespace quorvane
