#pragma once

#include <string>

namespace quorvane {

// What one step of a sequence reader produced.
enum class ReadStatus {
    Record,  // a record was filled in
    End,     // clean end of the input: no further record
    Error,   // the input could not be read to its end (I/O error, corrupt gzip)
};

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
