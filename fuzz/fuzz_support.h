#pragma once

// What the fuzz targets share: an in-memory file that a ByteSource can read,
// gzip in and out, and plain restatements of how the readers split a file
// into lines and records, to check the streaming readers against.

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::fuzz {

// Stops the fuzzer with a message when a property does not hold.
#define QUORVANE_FUZZ_CHECK(condition, what)                                                             \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, #condition, what); \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)

// A regular file in memory, rewritten for every input.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("quorvane-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the content and rewinds; returns the descriptor to adopt.
    int assign(std::string_view bytes) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        if (::lseek(fd_, 0, SEEK_SET) != 0) std::abort();
        return fd_;
    }

private:
    int fd_;
};

// `bytes` as one gzip member.
inline std::string gzip(std::string_view bytes, int level) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline bool looksGzipped(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// The data of one or more whole gzip members with nothing after them, or
// nothing when the bytes are not that (cut short, corrupt, trailing bytes).
inline std::optional<std::string> gunzipMembers(std::string_view bytes) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) std::abort();
    std::string out;
    char buffer[16384];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    bool ok = false;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zs.avail_out);
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0) {
                ok = true;
                break;
            }
            inflateReset(&zs);
            continue;
        }
        if (rc == Z_OK) continue;
        break;  // Z_BUF_ERROR with all input used: cut short; anything else: corrupt
    }
    inflateEnd(&zs);
    if (!ok) return std::nullopt;
    return out;
}

// A line as the readers see it: the bytes up to a line feed, one carriage
// return before it removed with it; `metEnd` for the line that reaches the end
// of the data instead (the last line, empty after a final line feed).
struct Line {
    std::string text;
    bool metEnd = false;
};

inline std::vector<Line> splitLines(std::string_view data) {
    std::vector<Line> lines;
    for (;;) {
        const std::size_t lf = data.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({std::string(data), true});
            return lines;
        }
        std::size_t length = lf;
        if (length > 0 && data[length - 1] == '\r') --length;
        lines.push_back({std::string(data.substr(0, length)), false});
        data.remove_prefix(lf + 1);
    }
}

// Upper-case IUPAC nucleotide letters (U left out) of `text`, in order.
inline std::string nucleotides(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (std::string_view("ACGTBDHVYMWSRKN").find(upper) != std::string_view::npos) {
            out.push_back(upper);
        }
    }
    return out;
}

using Records = std::vector<std::pair<std::string, std::string>>;  // name, sequence

// FASTA: a record starts at each line whose first character is ">" (its
// name: the rest of that line, at most 1,024 characters); lines before the
// first such line are ignored.
inline Records expectedFasta(std::string_view data) {
    const std::vector<Line> lines = splitLines(data);
    Records records;
    std::size_t i = 0;
    while (i < lines.size() && !lines[i].text.starts_with('>')) ++i;
    while (i < lines.size()) {
        std::string name = lines[i].text.substr(1, 1024);
        std::string sequence;
        ++i;
        while (i < lines.size() && !lines[i].text.starts_with('>')) sequence += nucleotides(lines[i++].text);
        records.emplace_back(std::move(name), std::move(sequence));
    }
    return records;
}

// Plain text: blocks of lines, each ended by a line that is empty or begins
// with a carriage return; the first line of a block is sequence whatever it
// holds. Data that opens always gives at least one record.
inline Records expectedText(std::string_view data) {
    const std::vector<Line> lines = splitLines(data);
    Records records;
    std::size_t i = 0;
    while (i < lines.size()) {
        std::string sequence = nucleotides(lines[i++].text);
        while (i < lines.size()) {
            const Line& line = lines[i++];
            if (line.text.empty() || line.text[0] == '\r') break;
            sequence += nucleotides(line.text);
        }
        records.emplace_back(std::string(), std::move(sequence));
    }
    return records;
}

// A number from the input's bytes, for choices that should follow the input.
inline std::uint64_t digest(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

}  // namespace quorvane::fuzz
