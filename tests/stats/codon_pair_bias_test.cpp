#include "stats/codon_pair_bias.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "naive/naive_rules.h"

namespace quorvane {
namespace {

std::uint64_t pairOf(const CodonPairTally& pairs, const char* first, const char* second) {
    return pairs[static_cast<std::size_t>(64 * codonToIndex(first) + codonToIndex(second))];
}

std::uint64_t total(const CodonPairTally& pairs) {
    std::uint64_t sum = 0;
    for (const std::uint64_t count : pairs) sum += count;
    return sum;
}

const CodonClasses& bacterial() {
    static const CodonClasses classes = growthCodonClasses(*geneticCode(11));
    return classes;
}

// The statistic of one joined text of codons, from its own counts.
double cpbOf(const std::string& joined) {
    CodonPairTally pairs{};
    CodonIndex previous = -1;
    countCodonPairs(joined, previous, pairs);
    CodonTally codons{};
    for (std::size_t p = 0; p + 3 <= joined.size(); p += 3) ++codons[static_cast<std::size_t>(codonToIndex(joined.substr(p, 3)))];
    return codonPairBias(bacterial(), pairs, codons, codonToIndex(joined.substr(0, 3)));
}

TEST(CodonPairs, AdjacentPlainCodonsAcrossPiecesAndNoneAcrossOtherLetters) {
    CodonPairTally pairs{};
    CodonIndex previous = -1;
    countCodonPairs("ATGAAAAAG", previous, pairs);
    EXPECT_EQ(codonToIndex("AAG"), previous);
    countCodonPairs("aaaNAAGCTtt", previous, pairs);  // lower case is plain; NAA pairs with nothing
    EXPECT_EQ(codonToIndex("GCT"), previous);
    EXPECT_EQ(pairOf(pairs, "ATG", "AAA"), 1u);
    EXPECT_EQ(pairOf(pairs, "AAA", "AAG"), 1u);
    EXPECT_EQ(pairOf(pairs, "AAG", "AAA"), 1u);  // the piece's first codon pairs with the last before it
    EXPECT_EQ(pairOf(pairs, "AGC", "GCT"), 0u);
    EXPECT_EQ(total(pairs), 3u);
    countCodonPairs("ACN", previous, pairs);
    EXPECT_EQ(previous, -1);
}

// The pairs CodonScorer counts as it scores are those of countCodonPairs, and
// uncountCodonPairs takes them away again; the scores are the same bits.
TEST(CodonPairs, TheScorersPairsAreTheSameAndCanBeTakenBack) {
    AnalysisModel model;
    for (std::size_t i = 0; i < 64; ++i) model.logW[i] = model.logRca[i] = -0.01 * static_cast<double>(i);
    const CodonScorer scorer(model.logW, model.logRca);
    for (const std::string sequence : {"ATGGCTGCTRCAGCCTAA", "atggctgct", "GC", "NNNATGAAA", "ATGAAACCCGGGTTTTAAT"}) {
        SCOPED_TRACE(sequence);
        CodonPairCounts scored{};
        CodonCounts counts;
        CodonCounts countsAlone;
        const ScorePair withPairs = scorer.score(sequence, counts, scored);
        const ScorePair alone = scorer.score(sequence, countsAlone);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(withPairs.cai), std::bit_cast<std::uint64_t>(alone.cai));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(withPairs.rca), std::bit_cast<std::uint64_t>(alone.rca));
        EXPECT_EQ(counts.plain, countsAlone.plain);
        CodonPairTally expected{};
        CodonIndex previous = -1;
        countCodonPairs(sequence, previous, expected);
        CodonPairTally moved{};
        CodonPairCounts copy = scored;
        moveCodonPairs(copy, moved);
        EXPECT_EQ(moved, expected);
        EXPECT_EQ(copy, CodonPairCounts{});
        uncountCodonPairs(sequence, scored);
        EXPECT_EQ(scored, CodonPairCounts{});
    }
}

// By hand, under the bacterial code. ATG AAA TTG AAA: TTG pairs as M (start
// grouped) but is counted as L in N_X, so N_M is 1 (ATG alone):
//   (ATG,AAA): N_MK = 2  ln(1 / (2 x 1 x 2 / (1 x 2))) = ln(1/2)
//   (AAA,TTG): N_KM = 1  ln(1 / (1 x 2 x 1 / (2 x 1))) = 0
//   (TTG,AAA): N_MK = 2  ln(1/2)
// over K - 1 = 2 pairs: ln(1/2).
TEST(CodonPairBias, StartCodonsPairAsMethionineButCountAsTheirOwnAminoAcid) {
    EXPECT_NEAR(cpbOf("ATGAAATTGAAA"), std::log(0.5), 1e-15);
}

// TTG AAA AAG AAA: the first codon is a start codon and counts as M, so N_M
// is 1 and N_K 3:
//   (TTG,AAA): N_MK = 1  ln(1 / (1 x 1 x 2 / (1 x 3))) = ln(3/2)
//   (AAA,AAG), (AAG,AAA): N_KK = 2  ln(1 / (2 x 2 x 1 / (3 x 3))) = ln(9/4) each
TEST(CodonPairBias, TheFirstCodonCountsAsMethionineWhenItIsAStartCodon) {
    const double expected = (std::log(1.5) + 2 * std::log(2.25)) / 2;
    EXPECT_NEAR(cpbOf("TTGAAAAAGAAA"), expected, 1e-15);
    // Read as leucine (no first codon given), M would never be counted.
    CodonPairTally pairs{};
    CodonIndex previous = -1;
    countCodonPairs("TTGAAAAAGAAA", previous, pairs);
    CodonTally codons{};
    for (const char* codon : {"TTG", "AAA", "AAG", "AAA"}) ++codons[static_cast<std::size_t>(codonToIndex(codon))];
    EXPECT_FALSE(std::isfinite(codonPairBias(bacterial(), pairs, codons, -1)));
    // And the same by the plain reading of the rule.
    const GrowthStatistics plain =
        naive::growthStatistics({{"g", "TTGAAAAAGAAA" + std::string(240, 'A')}}, {false}, *geneticCode(11));
    EXPECT_NEAR(plain.cpb, cpbOf("TTGAAAAAGAAA" + std::string(240, 'A')), 1e-12);
}

TEST(CodonPairBias, UndefinedWithFewerThanTwoDistinctPairs) {
    EXPECT_TRUE(std::isnan(cpbOf("AAAAAAAAA")));
    EXPECT_TRUE(std::isnan(cpbOf("AAA")));
}

}  // namespace
}  // namespace quorvane
