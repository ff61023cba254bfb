#pragma once

// Scratch files for the reader tests.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "readers/sequence_record.h"
#include "support/test_files.h"

namespace quorvane::test {

// A scratch folder that writes reader inputs plainly or gzip-compressed.
class TempDir {
public:
    [[nodiscard]] std::string path(std::string_view name) const { return dir_.file(name); }
    [[nodiscard]] std::filesystem::path root() const { return dir_.path(); }

    // Writes `bytes` unchanged and returns the file's path.
    std::string writePlain(std::string_view name, std::string_view bytes) const {
        return testing::writeFile(path(name), bytes);
    }
    // Writes `bytes` as one gzip member and returns the file's path.
    std::string writeGzip(std::string_view name, std::string_view bytes) const {
        return testing::writeFile(path(name), testing::gzipped(bytes));
    }

private:
    testing::ScratchDir dir_;
};

inline std::string readBytes(const std::string& file) { return testing::readFile(file); }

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

inline void PrintTo(Packing packing, std::ostream* out) { *out << packingName(packing); }

// Writes `bytes` plainly or gzip-compressed under the same kind of name: the
// reader must tell the two apart by content alone.
inline std::string writeInput(const TempDir& dir, Packing packing, std::string_view name, std::string_view bytes) {
    return packing == Packing::Plain ? dir.writePlain(name, bytes) : dir.writeGzip(name, bytes);
}

}  // namespace quorvane::test
