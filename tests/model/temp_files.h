#pragma once

// Scratch files for the reader tests: each TempDir is a fresh directory that
// is removed with everything in it when the object goes out of scope.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/sequence_record.h"

namespace quorvane::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
        root_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] std::string path(std::string_view name) const { return (root_ / name).string(); }
    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    // Writes `bytes` unchanged and returns the file's path.
    std::string writePlain(std::string_view name, std::string_view bytes) const {
        const std::string file = path(name);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file);
        return file;
    }

    // Writes `bytes` as one gzip member with zlib and returns the file's path.
    std::string writeGzip(std::string_view name, std::string_view bytes) const {
        const std::string file = path(name);
        gzFile gz = gzopen(file.c_str(), "wb6");
        if (gz == nullptr) throw std::runtime_error("cannot open " + file);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            if (gzwrite(gz, bytes.data() + done, chunk) != static_cast<int>(chunk)) {
                gzclose(gz);
                throw std::runtime_error("cannot compress into " + file);
            }
            done += chunk;
        }
        if (gzclose(gz) != Z_OK) throw std::runtime_error("cannot finish " + file);
        return file;
    }

private:
    std::filesystem::path root_;
};

inline std::string readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Records as (name, sequence) pairs, which GoogleTest compares and prints.
using NamedSequences = std::vector<std::pair<std::string, std::string>>;

inline NamedSequences namedSequences(const RecordList& records) {
    NamedSequences out;
    for (const SequenceRecord& record : records) out.emplace_back(record.name, record.sequence);
    return out;
}

// Compares records without printing long texts whole: a mismatch names the
// record and the first offset where the texts part.
inline ::testing::AssertionResult sameRecords(const NamedSequences& got, const NamedSequences& expected) {
    if (got.size() != expected.size()) {
        return ::testing::AssertionFailure() << got.size() << " records, expected " << expected.size();
    }
    const auto firstDifference = [](const std::string& a, const std::string& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return i;
    };
    for (std::size_t r = 0; r < got.size(); ++r) {
        for (const bool isName : {true, false}) {
            const std::string& a = isName ? got[r].first : got[r].second;
            const std::string& b = isName ? expected[r].first : expected[r].second;
            if (a == b) continue;
            const std::size_t at = firstDifference(a, b);
            return ::testing::AssertionFailure()
                   << "record " << r << ": " << (isName ? "name" : "sequence") << " of length " << a.size()
                   << ", expected " << b.size() << "; first difference at " << at << ": \""
                   << a.substr(at, 20) << "\" vs \"" << b.substr(at, 20) << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

enum class Packing { Plain, Gzip };

inline const char* packingName(Packing packing) { return packing == Packing::Plain ? "Plain" : "Gzip"; }

// Writes `bytes` plainly or gzip-compressed under the same kind of name: the
// reader must tell the two apart by content alone.
inline std::string writeInput(const TempDir& dir, Packing packing, std::string_view name, std::string_view bytes) {
    return packing == Packing::Plain ? dir.writePlain(name, bytes) : dir.writeGzip(name, bytes);
}

}  // namespace quorvane::test
