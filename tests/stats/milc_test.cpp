#include "stats/milc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace quorvane {
namespace {

CodonTally tally(std::initializer_list<std::pair<const char*, std::uint64_t>> counts) {
    CodonTally result{};
    for (const auto& [codon, count] : counts) result[static_cast<std::size_t>(codonToIndex(codon))] += count;
    return result;
}

double at(const CodonTable& table, const char* codon) { return table[static_cast<std::size_t>(codonToIndex(codon))]; }

const CodonClasses& bacterial() {
    static const CodonClasses classes = growthCodonClasses(*geneticCode(11));
    return classes;
}

TEST(Milc, ExpectedFrequenciesAreSharesWithinTheStartGroupedClasses) {
    const CodonTable e = expectedCodonFrequencies(bacterial(), tally({{"GCT", 3}, {"GCC", 1}, {"ATG", 6}, {"TTG", 2},
                                                                      {"ATT", 2}, {"TAA", 1}}));
    EXPECT_DOUBLE_EQ(at(e, "GCT"), 0.75);
    EXPECT_DOUBLE_EQ(at(e, "GCA"), 0.0);
    EXPECT_DOUBLE_EQ(at(e, "ATG"), 0.6);  // with TTG and ATT, not with the other Met, Leu, Ile codons
    EXPECT_DOUBLE_EQ(at(e, "TTG"), 0.2);
    EXPECT_DOUBLE_EQ(at(e, "TAA"), 1.0);
    EXPECT_DOUBLE_EQ(at(e, "TTA"), 0.0);  // a class never seen: 0 throughout
}

// By hand: ATG GCT GCT GCC TAA against GCN at a quarter each (ATG and TAA
// alone in their classes): the alanines add 2 x 2 ln((2/3)/(1/4)) and
// 2 x 1 ln((1/3)/(1/4)); the three classes seen have 7, 4 and 3 codons.
TEST(Milc, OfASmallGeneByHand) {
    const CodonTable e = expectedCodonFrequencies(
        bacterial(), tally({{"GCT", 1}, {"GCC", 1}, {"GCA", 1}, {"GCG", 1}, {"ATG", 1}, {"TAA", 1}}));
    const CodonTally gene = tally({{"ATG", 1}, {"GCT", 2}, {"GCC", 1}, {"TAA", 1}});
    const double expected = (4 * std::log(8.0 / 3.0) + 2 * std::log(4.0 / 3.0)) / 5 - ((6.0 + 3.0 + 2.0) / 5 - 0.5);
    EXPECT_NEAR(milc(bacterial(), gene, e), expected, 1e-15);
}

// A gene that uses its codons exactly as expected keeps only the correction:
// 0.5 - sum of (r_a - 1) / L over the classes it shows, the stop class and
// tryptophan (r = 1) included.
TEST(Milc, AGeneThatUsesItsCodonsAsExpectedKeepsOnlyTheCorrection) {
    const CodonTally gene = tally({{"GCT", 2}, {"GCC", 2}, {"GCA", 4}, {"TGG", 3}, {"TAA", 1}, {"AAA", 5}});
    const CodonTable e = expectedCodonFrequencies(bacterial(), gene);
    EXPECT_NEAR(milc(bacterial(), gene, e), 0.5 - (3.0 + 0.0 + 2.0 + 1.0) / 17, 1e-15);
}

TEST(Milc, UndefinedForAGeneWithoutCodonsInfiniteForAnUnexpectedCodon) {
    const CodonTable e = expectedCodonFrequencies(bacterial(), tally({{"GCT", 1}}));
    EXPECT_TRUE(std::isnan(milc(bacterial(), CodonTally{}, e)));
    EXPECT_TRUE(std::isinf(milc(bacterial(), tally({{"GCC", 1}}), e)));
}

}  // namespace
}  // namespace quorvane
