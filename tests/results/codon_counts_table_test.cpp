#include "results/codon_counts_table.h"

#include <gtest/gtest.h>

#include <charconv>

#include "stats/codon.h"
#include "stats/codon_counting.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

// The fields of a row, which ends with its line feed.
std::vector<std::string> fieldsOf(std::string line) {
    EXPECT_TRUE(!line.empty() && line.back() == '\n');
    line.pop_back();
    return testing::fieldsOf(line);
}

TEST(CodonCountsTable, HeaderNamesTheCodonsAlphabetically) {
    const std::vector<std::string> header = fieldsOf(codonCountsHeader());
    ASSERT_EQ(header.size(), 65u);
    EXPECT_EQ(header[0], "gene");
    for (CodonIndex i = 0; i < kCodonCount; ++i) EXPECT_EQ(header[static_cast<std::size_t>(i) + 1], indexToCodon(i));
    EXPECT_EQ(header[1], "AAA");
    EXPECT_EQ(header[2], "AAC");
    EXPECT_EQ(header[64], "TTT");
}

SpreadCodonCounts spreadOf(std::string_view sequence) {
    CodonCounts plain;
    countCodons(sequence, plain);
    SpreadCodonCounts counts;
    counts.addPlain(plain.plain);
    counts.addAmbiguous(sequence);
    return counts;
}

// A row holds the gene's name and its 64 counts in the header's order:
// whole counts as integers, the same from either form of the counts, and
// shares as decimals that read back as the counts; they add up to the
// gene's whole codons.
TEST(CodonCountsTable, RowsHoldTheCountsInTheHeadersOrder) {
    const struct {
        const char* name;
        std::string sequence;
    } cases[] = {
        {"plain", "ATGGCTGCTAAAGCATAAGC"},
        {"halves", "ATGRCTGCNAAATAA"},
        {"thirds", "ATGBAAHDBNNNTAA"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpreadCodonCounts counts = spreadOf(c.sequence);
        std::string row;
        appendCodonCountsRow(row, c.name, counts);
        const std::vector<std::string> fields = fieldsOf(row);
        ASSERT_EQ(fields.size(), 65u);
        EXPECT_EQ(fields[0], c.name);
        double sum = 0.0;
        for (CodonIndex i = 0; i < kCodonCount; ++i) {
            const std::string& field = fields[static_cast<std::size_t>(i) + 1];
            double value = -1.0;
            const auto read = std::from_chars(field.data(), field.data() + field.size(), value);
            EXPECT_EQ(read.ptr, field.data() + field.size()) << field;
            EXPECT_EQ(value, counts.count(i)) << indexToCodon(i);
            EXPECT_EQ(field.find_first_not_of("0123456789."), std::string::npos) << field;
            sum += value;
        }
        EXPECT_NEAR(sum, static_cast<double>(c.sequence.size() / 3), 1e-12);
        if (counts.ambiguous == 0) {
            std::string plainRow;
            appendCodonCountsRow(plainRow, c.name, counts.plain);
            EXPECT_EQ(plainRow, row);
        }
    }
    std::string row;
    appendCodonCountsRow(row, "g", spreadOf("GCAGCAGCN"));
    EXPECT_EQ(fieldsOf(row)[static_cast<std::size_t>(codonToIndex("GCA")) + 1], "2.25");
    EXPECT_EQ(fieldsOf(row)[static_cast<std::size_t>(codonToIndex("GCC")) + 1], "0.25");
}

}  // namespace
}  // namespace quorvane
