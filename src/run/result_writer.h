#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct iovec;

namespace quorvane {

// A result file written under a new temporary name in its folder, with a
// large buffer in front of it, and renamed over its final name by `publish`
// only once it is complete: until then an earlier file of that name stays as
// it was, and a file never published is removed. A link at the final name is
// replaced, never followed. A failure while writing or closing is kept and
// reported by `close`, never lost.
class ResultWriter {
public:
    explicit ResultWriter(std::size_t bufferSize = 1u << 20);
    ~ResultWriter();
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    // Creates the temporary file for the final name `path`.
    [[nodiscard]] bool open(const std::string& path);
    // Writes to an open descriptor (standard output, say) instead of a file:
    // nothing to put in place, and the descriptor is not closed. `label`
    // names it in messages.
    void openDescriptor(int fd, const std::string& label);
    void write(std::string_view text) {
        if (capacity_ - used_ > text.size()) {
            std::memcpy(buffer_.get() + used_, text.data(), text.size());
            used_ += text.size();
        } else {
            writeLarge(text);
        }
    }
    // Writes the pieces one after the other, straight from where they are,
    // without copying them into the buffer: for large amounts of text that
    // already sits in memory.
    void writePieces(std::span<const std::string_view> pieces);
    // Room for `n` bytes written directly at the returned pointer, then
    // committed with `commit`. `n` must not exceed the buffer size.
    [[nodiscard]] char* reserve(std::size_t n) {
        if (capacity_ - used_ < n) flush();
        return buffer_.get() + used_;
    }
    void commit(std::size_t n) { used_ += n; }

    // Flushes and closes; false when anything failed since `open`.
    [[nodiscard]] bool close();
    // Puts the closed file in place under its final name; false (with
    // `error`) when that fails. An earlier file of that name is kept aside
    // until the writer is destroyed or `discard` is called.
    [[nodiscard]] bool publish();
    // Undoes `publish`: the earlier file, if any, is back under the final
    // name, or the name is free again. For a run that fails after some of
    // its files were put in place.
    void unpublish();
    // Removes the temporary file unless it was published.
    void discard();

    [[nodiscard]] bool failed() const { return !error_.empty(); }
    // Text of the first failure.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const std::string& temporaryPath() const { return temporary_; }
    [[nodiscard]] bool writesDescriptor() const { return !ownsFd_; }

private:
    void flush();
    void writeLarge(std::string_view text);
    void writeAll(const char* data, std::size_t n);
    void writeAllGathered(::iovec* pieces, int count);
    void fail(int code);

    int fd_ = -1;
    bool ownsFd_ = true;
    bool streamTarget_ = false;  // a device or pipe written in place
    std::string error_;
    std::string path_;
    std::string temporary_;  // empty once removed or published over a free name
    bool published_ = false;
    bool replaced_ = false;  // published by exchange: the earlier file is at temporary_
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

}  // namespace quorvane
