#include "run/gene_table.h"

#include <charconv>
#include <cmath>

#include "run/number_format.h"

namespace quorvane {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void appendNumber(std::string& line, std::uint64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, result.ptr);
}

// Six decimals as the score file writes them; "NA" for a value that is not
// defined (not-a-number or infinite).
void appendValue(std::string& line, double value) {
    if (!std::isfinite(value)) {
        line += "NA";
        return;
    }
    appendFixed6(line, value);
}

}  // namespace

std::string geneName(std::string_view header, std::uint64_t recordNumber) {
    std::size_t end = 0;
    while (end < header.size() && !isSpace(header[end])) ++end;
    if (end == 0) return "record_" + std::to_string(recordNumber);
    return std::string(header.substr(0, end));
}

namespace {

// Appends geneDescription(header) to `out`.
void appendDescription(std::string& out, std::string_view header) {
    std::size_t begin = 0;
    while (begin < header.size() && !isSpace(header[begin])) ++begin;
    while (begin < header.size() && isSpace(header[begin])) ++begin;
    std::size_t end = header.size();
    while (end > begin && isSpace(header[end - 1])) --end;
    const std::size_t at = out.size();
    out.append(header.substr(begin, end - begin));
    for (std::size_t i = at; i < out.size(); ++i) {
        if (isSpace(out[i])) out[i] = ' ';
    }
}

}  // namespace

std::string geneDescription(std::string_view header) {
    std::string description;
    appendDescription(description, header);
    return description;
}

void appendGeneRow(std::string& line, const GeneRow& row) {
    line += row.name;
    line += '\t';
    appendDescription(line, row.header);
    line += '\t';
    appendNumber(line, row.length);
    line += '\t';
    appendNumber(line, row.composition->codons);
    line += '\t';
    appendNumber(line, row.composition->ambiguousCodons);
    line += '\t';
    appendNumber(line, row.droppedLetters);
    line += '\t';
    appendValue(line, row.composition->gc);
    line += '\t';
    appendValue(line, row.composition->gc3s);
    line += '\t';
    appendValue(line, row.composition->enc);
    line += '\t';
    appendValue(line, row.scores.cai);
    line += '\t';
    appendValue(line, row.scores.rca);
    line += '\n';
}

}  // namespace quorvane
