#include "run/gene_table.h"

#include <charconv>
#include <cmath>

#include "run/number_format.h"

namespace quorvane {

namespace {

// Tab, line feed, vertical tab, form feed or carriage return (9 to 13).
bool isControlSpace(char c) { return static_cast<unsigned char>(c) - 9u < 5u; }
bool isSpace(char c) { return c == ' ' || isControlSpace(c); }

constexpr std::size_t kMaxCountLength = 20;  // digits of the largest 64-bit count

// A tab, then the count.
char* writeCount(char* out, std::uint64_t value) {
    *out++ = '\t';
    return std::to_chars(out, out + kMaxCountLength, value).ptr;
}

// A tab, then six decimals as the score file writes them; "NA" for a value
// that is not defined (not-a-number or infinite).
char* writeValue(char* out, double value) {
    *out++ = '\t';
    if (!std::isfinite(value)) {
        *out++ = 'N';
        *out++ = 'A';
        return out;
    }
    return out + formatFixed6(value, out);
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
    // White space other than spaces becomes spaces; written so that the
    // loop runs many bytes at a time.
    char* const text = out.data();
    const std::size_t size = out.size();
    for (std::size_t i = at; i < size; ++i) text[i] = isControlSpace(text[i]) ? ' ' : text[i];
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
    // The numbers go through a buffer and join the line at once.
    char numbers[4 * (1 + kMaxCountLength) + 5 * (1 + kMaxFixed6Length) + 1];
    char* out = numbers;
    out = writeCount(out, row.length);
    out = writeCount(out, row.composition->codons);
    out = writeCount(out, row.composition->ambiguousCodons);
    out = writeCount(out, row.droppedLetters);
    out = writeValue(out, row.composition->gc);
    out = writeValue(out, row.composition->gc3s);
    out = writeValue(out, row.composition->enc);
    out = writeValue(out, row.scores.cai);
    out = writeValue(out, row.scores.rca);
    *out++ = '\n';
    line.append(numbers, out);
}

}  // namespace quorvane
