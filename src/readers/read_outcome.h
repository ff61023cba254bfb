#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace quorvane {

// What one step of a sequence reader produced.
enum class ReadStatus {
    Record,  // a record was filled in (or the last part of one)
    Part,    // a part of a record: the next read goes on with the same record
    End,     // clean end of the input: no further record
    Error,   // the input could not be read to its end (I/O error, corrupt gzip)
};

// No limit on the letters of one read: records come whole.
inline constexpr std::size_t kWholeRecords = std::numeric_limits<std::size_t>::max();

// Result of reading a whole file into a record list.
struct FileReadResult {
    enum class Kind {
        Complete,    // read to its end (possibly no records)
        NotOpened,   // the file could not be opened: nothing appended
        ReadFailed,  // the file opened but failed part-way; `message` says why
    };
    Kind kind = Kind::Complete;
    std::string message;

    [[nodiscard]] bool ok() const { return kind == Kind::Complete; }
};

}  // namespace quorvane
