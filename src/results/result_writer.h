#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <sys/uio.h>

#include "results/result_set.h"

namespace quorvane {

// Where a gathered write goes on after a write that took `written` bytes of
// `pieces`: every piece before the first one with bytes still to write is
// passed over (an empty piece has none), and that one starts `into` bytes
// on. `written` is at most the pieces' bytes in all.
struct GatheredResume {
    std::size_t whole = 0;  // pieces to pass over
    std::size_t into = 0;   // bytes of the next piece already written
};
[[nodiscard]] GatheredResume resumeGathered(std::span<const ::iovec> pieces, std::size_t written);

// A result file written under a new temporary name in its folder, with a
// large buffer in front of it, and handed over complete to a ResultSet
// (`release`), which renames it over its final name with the rest of its set:
// until then an earlier file of that name stays as it was, and a file never
// put in place is removed. Whatever stands at the final name (a link, a
// device, a pipe) is replaced, never written through, unless the user named
// the path (see `open`). A failure while writing or closing is kept and
// reported by `close`, never lost.
class ResultWriter {
public:
    explicit ResultWriter(std::size_t bufferSize = 1u << 20);
    ~ResultWriter();
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    // Creates the temporary file for the final name `path`. A path the user
    // named (`named`: --genes FILE, say) that is a character device, a pipe
    // or a socket, links followed (/dev/null, /dev/stdout, a FIFO), is
    // written as it is instead; a block device is refused. A name the
    // program chose is always written under a temporary name.
    [[nodiscard]] bool open(const std::string& path, bool named = false);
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
    // Hands the closed, complete file over to the caller (a ResultSet):
    // the writer no longer removes it. Only for a file written under a
    // temporary name (`staged`).
    [[nodiscard]] StagedFile release();
    // A file on its own: released into a set of one and put in place.
    // False (with `error`) when it failed, was discarded or cannot be put
    // in place.
    [[nodiscard]] bool publish();
    // Removes the temporary file unless it was released.
    void discard();

    [[nodiscard]] bool failed() const { return !error_.empty(); }
    // Text of the first failure.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const std::string& temporaryPath() const { return temporary_; }
    [[nodiscard]] bool writesDescriptor() const { return !ownsFd_; }
    // Written under a temporary name, to be put in place by a ResultSet (not
    // a descriptor, not a device written as it is).
    [[nodiscard]] bool staged() const { return ownsFd_ && !streamTarget_; }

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
    std::string temporary_;  // empty once removed or released
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

}  // namespace quorvane
