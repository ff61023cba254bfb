#include "readers/codon_usage_table.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace quorvane {

namespace {

// The codon's index in alphabetical order, or -1 when the text is not three
// letters of A, C, G, T, U (either case).
int codonIndexOf(std::string_view text) {
    if (text.size() != 3) return -1;
    int index = 0;
    for (const char letter : text) {
        int base = -1;
        switch (letter) {
            case 'A': case 'a': base = 0; break;
            case 'C': case 'c': base = 1; break;
            case 'G': case 'g': base = 2; break;
            case 'T': case 't': case 'U': case 'u': base = 3; break;
            default: return -1;
        }
        index = 4 * index + base;
    }
    return index;
}

std::vector<std::string_view> columns(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r\v\f", at);
        if (at == std::string_view::npos) return out;
        const std::size_t end = std::min(line.find_first_of(" \t\r\v\f", at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end;
    }
}

bool isNumber(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A whole number that a double holds exactly (below 2^53), so that the
// tallies made from it stay exact.
bool wholeCount(std::string_view text, std::uint64_t& count) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() && count < (std::uint64_t{1} << 53);
}

std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(text);
    out.push_back('"');
    return out;
}

}  // namespace

CodonUsageTable parseCodonUsageTable(std::string_view text, std::string_view fileName) {
    CodonUsageTable table;
    std::array<std::size_t, 64> lineOf{};  // 0: no row yet
    const auto fail = [&](std::size_t line, const std::string& why) {
        table.error = std::string(fileName) + ", line " + std::to_string(line) + ": " + why;
        return table;
    };
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t lf = text.find('\n');
        const std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        const std::vector<std::string_view> cells = columns(line);
        if (cells.empty() || cells.front().starts_with('#')) continue;
        if (cells.size() != 5) {
            return fail(lineNumber, "a codon row has five columns (codon, amino acid, fraction, frequency, "
                                    "number), this one has " + std::to_string(cells.size()));
        }
        const int codon = codonIndexOf(cells[0]);
        if (codon < 0) return fail(lineNumber, quoted(cells[0]) + " is not a codon");
        const auto slot = static_cast<std::size_t>(codon);
        if (lineOf[slot] != 0) {
            return fail(lineNumber, "codon " + std::string(cells[0]) + " has a row already, on line " +
                                        std::to_string(lineOf[slot]));
        }
        if (!isNumber(cells[2]) || !isNumber(cells[3])) {
            return fail(lineNumber, "the fraction " + quoted(cells[2]) + " and frequency " + quoted(cells[3]) +
                                        " must be numbers");
        }
        if (!wholeCount(cells[4], table.counts[slot])) {
            return fail(lineNumber, "the number of codons " + quoted(cells[4]) +
                                        " is not a whole number from 0 to 2^53 - 1");
        }
        lineOf[slot] = lineNumber;
    }
    std::string missing;
    int missingCount = 0;
    constexpr char kBases[] = "ACGT";
    for (std::size_t codon = 0; codon < 64; ++codon) {
        if (lineOf[codon] != 0) continue;
        if (++missingCount <= 8) {
            if (!missing.empty()) missing += ", ";
            const char name[3] = {kBases[codon / 16], kBases[(codon / 4) % 4], kBases[codon % 4]};
            missing.append(name, 3);
        }
    }
    if (missingCount > 0) {
        if (missingCount > 8) missing += ", ...";
        table.error = std::string(fileName) + ": not a codon usage table: " + std::to_string(missingCount) +
                      " of the 64 codons have no row (" + missing + ")";
    }
    return table;
}

bool looksLikeCodonUsageTable(std::string_view start) {
    bool cuspHeader = false;
    while (!start.empty()) {
        const std::size_t lf = start.find('\n');
        if (lf == std::string_view::npos) return cuspHeader;  // a line cut short by the end of `start`
        const std::string_view line = start.substr(0, lf);
        start.remove_prefix(lf + 1);
        const std::vector<std::string_view> cells = columns(line);
        if (cells.empty()) continue;
        if (cells.front().starts_with('#')) {
            cuspHeader = cuspHeader || line.starts_with("#CdsCount") || line.starts_with("#Coding GC");
            continue;
        }
        return cuspHeader && cells.size() == 5;
    }
    return cuspHeader;
}

CodonUsageTable readCodonUsageTable(const std::string& path) {
    CodonUsageTable table;
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, error)) {
        table.error = path + ": cannot be opened";
        return table;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        table.error = path + ": cannot be read to its end";
        return table;
    }
    return parseCodonUsageTable(text, path);
}

}  // namespace quorvane
