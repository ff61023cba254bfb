#include "stats/codon_score.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "example_sets.h"
#include "naive/naive_rules.h"
#include "stats/codon.h"
#include "stats/genetic_code.h"

namespace quorvane {
namespace {

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

class HandTable : public ::testing::Test {
protected:
    HandTable() {
        table.fill(0.0);
        table[codonToIndex("GCA")] = std::log(0.25);
        table[codonToIndex("GCC")] = std::log(0.5);
        table[codonToIndex("ATA")] = std::log(2.0);
        table[codonToIndex("CCC")] = -INFINITY;
        table[codonToIndex("CCG")] = NAN;
        // Entries of the excluded codons must never reach a score.
        for (const CodonIndex excluded : {kCodonAtg, kCodonTaa, kCodonTag, kCodonTga, kCodonTgg}) table[excluded] = 100.0;
        for (CodonIndex i = 0; i < kCodonCount; ++i) other[i] = 0.01 * i - 0.3;
    }
    CodonTable table{};
    CodonTable other{};
};

TEST_F(HandTable, ScoresFollowTheCountingRules) {
    const struct {
        const char* sequence;
        double expected;  // NAN: not-a-number expected
    } cases[] = {
        {"", NAN},
        {"GCA", 0.25},
        {"gca", 0.25},
        {"GCAG", 0.25},            // trailing letters ignored
        {"GCAGC", 0.25},
        {"ATGGCATAATGG", 0.25},    // excluded codons leave C
        {"atgGCA", 0.25},          // ... in lower case too: their expansion is upper case
        {"GCAA-G", 0.5},           // a refused triplet stays in C
        {"GCAAUG", 0.5},
        {"GCM", std::sqrt(0.125)},  // each expansion with half a share: (ln 0.25 + ln 0.5) / 2
        {"TRR", NAN},              // four excluded expansions take the one unit of C: 0 / 0
        {"TRRGCA", 0.25},          // C = 2 - 4 x 1/4
        {"ATNGCA", std::exp((0.25 * std::log(2.0) + std::log(0.25)) / 1.75)},  // ATG lowers C by 1/4
        {"ATN", std::cbrt(2.0)},   // S = ln 2 / 4, C = 3/4
        {"CCCGCA", 0.0},           // a -inf entry
        {"CCGGCA", NAN},           // a not-a-number entry
        {"ATGTAA", NAN},           // C = 0, S = 0
    };
    for (const auto& c : cases) {
        const double score = codonTableScore(table, c.sequence);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(score)) << c.sequence << " gave " << score;
        } else {
            EXPECT_DOUBLE_EQ(score, c.expected) << c.sequence;
        }
        EXPECT_TRUE(sameBits(score, naive::tableScore(table, c.sequence))) << c.sequence;
        const ScorePair pair = scoreSequence(table, other, c.sequence);
        EXPECT_TRUE(sameBits(pair.cai, score)) << c.sequence;
        EXPECT_TRUE(sameBits(pair.rca, codonTableScore(other, c.sequence))) << c.sequence;
    }
}

// Random text of bases, ambiguity codes, lower case and refused letters;
// then genes of plain bases with a rare ambiguity code, so that long runs of
// plain codons (excluded ones among them) come before and after a share of E
// that is not whole, in pieces too.
TEST_F(HandTable, FastPathsAgreeWithTheNaiveScore) {
    std::mt19937 random(4242);
    const std::string mixed = "ACGTACGTACGTACGTRYSWKMBDHVNacgtU-";
    const std::string mostlyPlain = std::string(60, 'A') + std::string(60, 'C') + std::string(60, 'G') +
                                    std::string(60, 'T') + "NR";
    for (int round = 0; round < 600; ++round) {
        const std::string& letters = round < 300 ? mixed : mostlyPlain;
        std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
        std::string sequence(static_cast<std::size_t>(round < 300 ? round : 3 * round), ' ');
        for (char& c : sequence) c = letters[pick(random)];
        const double expected = naive::tableScore(other, sequence);
        EXPECT_TRUE(sameBits(codonTableScore(other, sequence), expected)) << sequence;
        const ScorePair pair = scoreSequence(other, other, sequence);
        EXPECT_TRUE(sameBits(pair.cai, expected) && sameBits(pair.rca, expected)) << sequence;

        // The same in pieces of whole codons, with the codons counted.
        const CodonScorer scorer(table, other);
        ScoreSums sums;
        CodonCounts counts;
        for (std::size_t at = 0; at < sequence.size(); at += 3 * (1 + at % 7)) {
            scorer.add(sums, std::string_view(sequence).substr(at, 3 * (1 + at % 7)), counts);
        }
        const ScorePair inPieces = sums.scores();
        EXPECT_TRUE(sameBits(inPieces.cai, naive::tableScore(table, sequence)) && sameBits(inPieces.rca, expected))
            << sequence;
        const CodonCounts expectedCounts = naive::codonCounts(sequence);
        EXPECT_EQ(counts.plain, expectedCounts.plain) << sequence;
        EXPECT_EQ(counts.ambiguous, expectedCounts.ambiguous) << sequence;
    }
}

// Codes with other stops and single codons: 2 (AGA, AGG stops; ATA Met),
// 4 (TGA Trp), 6 (one stop), 14 (TAA Tyr), 22 (TCA stop), 27 (no stop).
TEST_F(HandTable, ScoresUnderOtherCodesAgreeWithTheNaiveScore) {
    std::mt19937 random(9090);
    const std::string letters = "ACGTACGTACGTACGTRYSWKMBDHVNacgtU-";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    for (const int id : {1, 2, 4, 6, 11, 14, 22, 27}) {
        const GeneticCode& code = *geneticCode(id);
        for (int round = 0; round < 150; ++round) {
            std::string sequence(static_cast<std::size_t>(round), ' ');
            for (char& c : sequence) c = letters[pick(random)];
            const double expected = naive::tableScore(other, sequence, code);
            EXPECT_TRUE(sameBits(codonTableScore(other, sequence, code), expected)) << id << " " << sequence;
            const ScorePair pair = scoreSequence(table, other, sequence, code);
            EXPECT_TRUE(sameBits(pair.cai, naive::tableScore(table, sequence, code))) << id << " " << sequence;
            EXPECT_TRUE(sameBits(pair.rca, expected)) << id << " " << sequence;
        }
    }
}

// Table 6 reads TAA and TAG as Gln: they are scored, TGA is still a stop.
// Table 4 reads TGA as Trp, with TGG a family of two: both are scored.
TEST(ScoresUnderCodes, CodesDecideWhichCodonsAreScored) {
    CodonTable table{};
    for (CodonIndex i = 0; i < kCodonCount; ++i) table[i] = -0.01 * (i + 1);
    const auto entry = [&](const char* codon) { return table[codonToIndex(codon)]; };
    const struct {
        int id;
        const char* sequence;
        double expected;  // NAN: not-a-number expected
    } cases[] = {
        {1, "TAA", NAN},
        {6, "TAA", std::exp(entry("TAA"))},
        {6, "TAGTGA", std::exp(entry("TAG"))},
        {6, "TRR", std::exp(0.25 * (entry("TAA") + entry("TAG")) / 0.5)},  // TGA, TGG out: C = 1/2
        {11, "TGATGG", NAN},
        {4, "TGATGG", std::exp((entry("TGA") + entry("TGG")) / 2)},
        {4, "ATGTGA", std::exp(entry("TGA"))},
        {27, "TAATAGTGA", std::exp((entry("TAA") + entry("TAG") + entry("TGA")) / 3)},
    };
    for (const auto& c : cases) {
        const double score = codonTableScore(table, c.sequence, *geneticCode(c.id));
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(score)) << c.id << " " << c.sequence << " gave " << score;
        } else {
            EXPECT_EQ(score, c.expected) << c.id << " " << c.sequence;
        }
    }
}

TEST(ScoreSequence, EqualsTheNaiveCaiAndRcaOnEveryGenomeGene) {
    const AnalysisModel model = test::modelFromReference(test::ribosomalGenes());
    const RecordList genome = test::genomeGenes();
    ASSERT_EQ(genome.size(), 4140u);
    for (const SequenceRecord& gene : genome) {
        const ScorePair pair = scoreSequence(model.logW, model.logRca, gene.sequence);
        const double cai = naive::caiScore(model, gene.sequence);
        const double rca = naive::rcaScore(model, gene.sequence);
        ASSERT_TRUE(sameBits(pair.cai, cai)) << gene.name << ": " << pair.cai << " vs " << cai;
        ASSERT_TRUE(sameBits(pair.rca, rca)) << gene.name << ": " << pair.rca << " vs " << rca;
        ASSERT_TRUE(sameBits(codonTableScore(model.logW, gene.sequence), cai)) << gene.name;
        ASSERT_TRUE(sameBits(codonTableScore(model.logRca, gene.sequence), rca)) << gene.name;
    }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// CAI is a geometric mean of w <= 1: whatever ambiguity codes a sequence
// holds, it lies in [0, 1] or is not a number; and an ambiguous codon weighs
// as one codon, so one NNN barely moves a long gene's CAI.
TEST(ScoreSequence, CaiStaysAMeanWhateverTheAmbiguityCodes) {
    const AnalysisModel model = test::modelFromReference(test::ribosomalGenes());
    std::mt19937 random(2024);
    const std::string letters = "ACGTACGTACGTRYSWKMBDHVN";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string sequence(static_cast<std::size_t>(round % 90), ' ');
        for (char& c : sequence) c = letters[pick(random)];
        const double cai = scoreSequence(model.logW, model.logRca, sequence).cai;
        EXPECT_TRUE(std::isnan(cai) || (cai >= 0.0 && cai <= 1.0)) << sequence << " gave " << cai;
    }

    for (const SequenceRecord& gene : test::genomeGenes()) {
        const std::size_t codons = gene.sequence.size() / 3;
        if (codons < 300 || codons > 320) continue;
        std::string masked = gene.sequence;
        masked.insert(3 * (codons / 2), "NNN");
        const double before = scoreSequence(model.logW, model.logRca, gene.sequence).cai;
        const double after = scoreSequence(model.logW, model.logRca, masked).cai;
        EXPECT_LT(std::abs(after - before), 0.01) << gene.name;
    }
}

}  // namespace
}  // namespace quorvane
