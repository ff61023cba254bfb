// The line splitter under both readers, with buffers small enough that lines,
// and CR LF pairs, break across refills. The first byte of the input picks
// the buffer size; the rest is the data.

#include "fuzz_support.h"
#include "readers/byte_source.h"
#include "readers/line_reader.h"
#include "naive/naive_rules.h"

using quorvane::ByteSource;
using quorvane::LineReader;
using namespace quorvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    if (size == 0) return 0;
    const std::size_t blockSize = 16 + data[0] % 48;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::uint64_t choice = digest(input);
    // Data that starts like gzip is read decompressed.
    std::string decoded(input);
    if (quorvane::naive::looksGzipped(input)) {
        const std::optional<std::string> members = quorvane::naive::gunzipMembers(input);
        if (!members) return 0;
        decoded = *members;
    }

    ByteSource source;
    source.adopt(file.assign(input), "fuzz input");
    LineReader reader(source, blockSize);
    for (const quorvane::naive::Line& expected : quorvane::naive::splitLines(decoded)) {
        // Sometimes look at the line's first byte before reading it.
        if (choice & 1u) {
            const int first = reader.peekFirst();
            const int wanted = expected.text.empty() ? -1 : static_cast<unsigned char>(expected.text[0]);
            QUORVANE_FUZZ_CHECK(first == wanted, "peekFirst");
        }
        const LineReader::PieceEnd wantedEnd =
            expected.metEnd ? LineReader::PieceEnd::EndOfInput : LineReader::PieceEnd::LineFeed;
        if (choice & 2u) {
            QUORVANE_FUZZ_CHECK(reader.skipLine() == wantedEnd, "skipLine");
        } else {
            std::string text;
            LineReader::PieceEnd end = LineReader::PieceEnd::More;
            while (end == LineReader::PieceEnd::More) {
                const std::string_view piece = reader.nextPiece(end);
                QUORVANE_FUZZ_CHECK(!piece.empty() || end != LineReader::PieceEnd::More, "an empty piece with more");
                QUORVANE_FUZZ_CHECK(piece.size() <= blockSize, "a piece larger than the buffer");
                text.append(piece);
            }
            QUORVANE_FUZZ_CHECK(end == wantedEnd, "how the line ended");
            QUORVANE_FUZZ_CHECK(text == expected.text, "line text");
        }
        choice = choice * 6364136223846793005ull + 1442695040888963407ull;
        choice ^= choice >> 29;
    }
    QUORVANE_FUZZ_CHECK(!reader.failed(), "data that decodes cannot fail");
    return 0;
}
