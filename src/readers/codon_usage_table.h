#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

// The codon counts of a codon usage table as EMBOSS cusp writes it (".cut"):
//
//   #CdsCount: 58
//
//   #Coding GC 51.16%
//   ...
//   #Codon AA Fraction Frequency Number
//   GCA    A     0.270    28.010    251
//
// Lines that begin with '#' and blank lines are skipped; every other line is
// one codon's row of five columns separated by white space: the codon (A, C,
// G, T or U, either case), its amino acid, the fraction within the amino
// acid, the frequency per thousand and the number of codons. Only the number
// is kept; the fraction and frequency must be numbers but are not checked
// against it. Each of the 64 codons has exactly one row.
struct CodonUsageTable {
    // The Number column, indexed by codon in alphabetical order (A, C, G, T;
    // first position varying slowest: AAA, AAC, ..., TTT), as CodonIndex.
    std::array<std::uint64_t, 64> counts{};
    // Empty when the table was read; otherwise why not, with the file name
    // and, for a fault in a row, its line number.
    std::string error;

    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Reads the table from `text`; `fileName` only names it in the error.
[[nodiscard]] CodonUsageTable parseCodonUsageTable(std::string_view text, std::string_view fileName);

// Reads the table from the file at `path`.
[[nodiscard]] CodonUsageTable readCodonUsageTable(const std::string& path);

// Whether `start`, the first bytes of some data, begins as cusp begins a
// table: comment lines among which one starts "#CdsCount" or "#Coding GC",
// then (when `start` reaches so far) a first row of five columns. No
// sequence file begins so.
[[nodiscard]] bool looksLikeCodonUsageTable(std::string_view start);

}  // namespace quorvane
