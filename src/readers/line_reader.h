#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "readers/byte_source.h"

namespace quorvane {

// Splits a byte stream into lines, handing each line out in pieces so that a
// line of any length passes through a fixed-size buffer.
//
// A line is the run of bytes up to the next line feed; the line feed is not
// part of it, and one carriage return directly before it goes with it. A read
// "meets the end" when it reaches the end of the data before a line feed:
// the last line of a file without a final line break, or the empty line that
// follows a final line break.
// The UTF-8 byte-order mark, skipped at the start of the data.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class LineReader {
public:
    enum class PieceEnd {
        More,        // the line goes on in the next piece
        LineFeed,    // the line ended at a line feed
        EndOfInput,  // the line met the end of the data
    };

    explicit LineReader(ByteSource& source, std::size_t blockSize = 1u << 18);

    // First byte of the next line (after the carriage-return rule), or -1 if
    // the line is empty. Does not consume anything.
    [[nodiscard]] int peekFirst();

    // Next piece of the current line. The view stays valid until the next call.
    [[nodiscard]] std::string_view nextPiece(PieceEnd& end);

    // Consumes the rest of the current line; returns how it ended.
    PieceEnd skipLine();

    // Several lines at once, line feeds and all: from the current place up
    // to the line feed before the next line that begins with `mark`, or up to
    // `limit` bytes (at least 1), or as far as the buffer goes, whichever
    // comes first. A line that begins at the current place is not looked at
    // (the caller knows whether the place is a line's start). `atMark` tells
    // whether the bytes end before a line that begins with `mark`. Empty only
    // at the end of the data. The view stays valid until the next call.
    [[nodiscard]] std::string_view nextLines(char mark, std::size_t limit, bool& atMark);

    [[nodiscard]] bool failed() const { return source_.failed(); }
    [[nodiscard]] ByteSource& source() { return source_; }

private:
    // Ensures at least `want` unread bytes, unless the data ends first.
    void fill(std::size_t want);

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool byteOrderMarkChecked_ = false;
};

}  // namespace quorvane
