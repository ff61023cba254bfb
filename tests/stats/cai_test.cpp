#include "stats/cai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../stats/example_sets.h"
#include "synonymous_families.h"
#include "naive/naive_rules.h"
#include "stats/codon.h"
#include "stats/codon_score.h"
#include "stats/genetic_code.h"

#include "support/printed.h"

namespace quorvane {
namespace {

using testing::printed;

CodonIndex at(const char* codon) { return codonToIndex(codon); }

TEST(FamilyMax, LargestOfTheFirstNButNeverBelowZero) {
    const struct {
        std::int32_t n;
        std::vector<double> values;
        double expected;
    } cases[] = {
        {2, {0.0, 0.0}, 0.0},
        {2, {-1.0, -2.0}, 0.0},
        {2, {NAN, 2.0}, 2.0},
        {2, {2.0, NAN}, 2.0},
        {3, {1.0, 3.0, 2.0}, 3.0},
        {2, {INFINITY, 1.0}, INFINITY},
        {1, {1.0, 5.0}, 1.0},   // only the first n count
        {0, {4.0}, 0.0},
        {-1, {4.0}, 0.0},
        {6, {1, 2, 3, 4, 5, 6}, 6.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(familyMax(c.n, c.values), c.expected) << "n = " << c.n << ", first " << c.values[0];
    }
}

// logW over every codon with logW first set to a marker, so that an entry
// left unwritten shows.
CodonTable logWOf(const CodonTable& codonFreq) {
    AnalysisModel model;
    model.codonFreq = codonFreq;
    model.logW.fill(-12345.0);
    computeLogW(model);
    return model.logW;
}

TEST(ComputeLogW, DominantCodonGetsZeroOthersTheirRatio) {
    CodonTable freq{};
    freq.fill(1.0);
    for (const SynonymousFamily& family : synonymousFamilies) freq[family.codons[0]] = 2.0;
    const CodonTable logW = logWOf(freq);
    for (const SynonymousFamily& family : synonymousFamilies) {
        for (const CodonIndex codon : family.members()) {
            const double expected = codon == family.codons[0] ? 0.0 : std::log(0.5);
            EXPECT_EQ(logW[codon], expected) << family.aminoAcid << " " << indexToCodon(codon);
        }
    }
    EXPECT_EQ(printed(logW[at("GCC")]), "-0.693147");
    EXPECT_EQ(printed(logW[at("GCA")]), "0.000000");
}

TEST(ComputeLogW, MetAndTrpHoldOneWhateverTheFrequencies) {
    CodonTable zeros{};
    CodonTable busy{};
    busy.fill(3.0);
    busy[kCodonAtg] = 1000.0;
    busy[kCodonTgg] = 0.0;
    for (const CodonTable& freq : {zeros, busy}) {
        const CodonTable logW = logWOf(freq);
        EXPECT_EQ(logW[kCodonAtg], 1.0);
        EXPECT_EQ(logW[kCodonTgg], 1.0);
        EXPECT_EQ(printed(logW[kCodonAtg]), "1.000000");
    }
}

TEST(ComputeLogW, TiesStopsSixCodonFamiliesAndDegenerateValues) {
    CodonTable freq{};
    freq.fill(1.0);
    // Ties: both codons of Lys at the maximum.
    freq[at("AAA")] = 5.0;
    freq[at("AAG")] = 5.0;
    // Stops 3, 1, 1.
    freq[at("TAA")] = 3.0;
    // Leu: TTG is the largest of all six, so TTA and CTG are measured against it.
    freq[at("TTG")] = 4.0;
    freq[at("CTG")] = 2.0;
    // Arg: the four-codon part holds the maximum; AGA and AGG are measured
    // against it, not against each other.
    freq[at("CGC")] = 8.0;
    freq[at("AGA")] = 2.0;
    // Ser: AGC holds the maximum over the TCN part.
    freq[at("AGC")] = 4.0;
    // Val: one member zero.
    freq[at("GTA")] = 0.0;
    // Gly: all zero.
    for (const char* codon : {"GGA", "GGC", "GGG", "GGT"}) freq[at(codon)] = 0.0;
    // Pro: the maximum is infinite.
    freq[at("CCA")] = INFINITY;

    const CodonTable logW = logWOf(freq);
    const struct {
        const char* codon;
        double expected;  // NAN: not-a-number expected
    } cases[] = {
        {"AAA", 0.0},        {"AAG", 0.0},
        {"TAA", 0.0},        {"TAG", std::log(1.0 / 3.0)}, {"TGA", std::log(1.0 / 3.0)},
        {"TTG", 0.0},        {"CTG", std::log(0.5)},       {"TTA", std::log(0.25)}, {"CTA", std::log(0.25)},
        {"CGC", 0.0},        {"AGA", std::log(0.25)},      {"AGG", std::log(0.125)},
        {"AGC", 0.0},        {"AGT", std::log(0.25)},      {"TCA", std::log(0.25)},
        {"GTA", -INFINITY},  {"GTC", 0.0},
        {"GGA", NAN},        {"GGT", NAN},
        {"CCA", NAN},        {"CCC", -INFINITY},
    };
    for (const auto& c : cases) {
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(logW[at(c.codon)])) << c.codon << " gave " << logW[at(c.codon)];
        } else {
            EXPECT_EQ(logW[at(c.codon)], c.expected) << c.codon;
        }
    }
}

TEST(ComputeLogW, AllZeroFrequenciesGiveNotANumberOutsideMetAndTrp) {
    const CodonTable logW = logWOf(CodonTable{});
    for (CodonIndex i = 0; i < kCodonCount; ++i) {
        if (i == kCodonAtg || i == kCodonTgg) continue;
        EXPECT_TRUE(std::isnan(logW[i])) << indexToCodon(i);
    }
}

TEST(ComputeLogW, EmptyReferenceSetGivesNotANumberOutsideMetAndTrp) {
    AnalysisModel model = test::tallied({});
    computeLogW(model);
    for (CodonIndex i = 0; i < kCodonCount; ++i) {
        if (i == kCodonAtg || i == kCodonTgg) {
            EXPECT_EQ(model.logW[i], 1.0);
        } else {
            EXPECT_TRUE(std::isnan(model.logW[i])) << indexToCodon(i);
        }
    }
}

// logW under `code` with every entry first set to a marker.
CodonTable logWOf(const CodonTable& codonFreq, const GeneticCode& code) {
    AnalysisModel model;
    model.codonFreq = codonFreq;
    model.logW.fill(-12345.0);
    computeLogW(model, code);
    return model.logW;
}

// Every code: all 64 entries written, equal to the naive form (which reads
// the families straight from the code's letters) bit for bit, on the
// ribosomal genes' tallies and on hand tallies with ties, zeros and an
// infinity.
TEST(ComputeLogWUnderCodes, EveryCodeMatchesTheNaiveForm) {
    const RecordList ribosomal = test::ribosomalGenes();
    CodonTable hand{};
    for (CodonIndex i = 0; i < kCodonCount; ++i) hand[i] = static_cast<double>((i * 7) % 5);
    hand[at("CCA")] = INFINITY;
    for (const GeneticCode& code : geneticCodes()) {
        for (const CodonTable& freq : {test::tallied(ribosomal, code).codonFreq, hand}) {
            const CodonTable logW = logWOf(freq, code);
            const CodonTable expected = naive::logWeights(freq, code);
            EXPECT_EQ(std::count(logW.begin(), logW.end(), -12345.0), 0) << code.id();
            EXPECT_EQ(std::memcmp(&logW, &expected, sizeof logW), 0) << code.id();
        }
    }
}

// Table 4 (TGA Trp): Trp is a family of two with computed log(w) and the
// stops a family of two; table 6 (TAA, TAG Gln): Gln a family of four and the
// lone stop TGA the fixed 1.0; table 27: no stops, TGA Trp, TAA and TAG Gln.
TEST(ComputeLogWUnderCodes, FamiliesAndFixedEntriesFollowTheCode) {
    CodonTable freq{};
    freq.fill(1.0);
    freq[at("TGG")] = 4.0;
    freq[at("TAA")] = 2.0;
    freq[at("CAA")] = 8.0;
    freq[at("ATG")] = 5.0;
    const struct {
        int id;
        const char* codon;
        double expected;
    } cases[] = {
        {1, "TGG", 1.0},           {1, "TGA", std::log(0.5)}, {1, "TAA", 0.0},  {1, "CAG", std::log(0.125)},
        {4, "TGG", 0.0},           {4, "TGA", std::log(0.25)}, {4, "TAA", 0.0}, {4, "TAG", std::log(0.5)},
        {4, "ATG", 1.0},           {6, "TGA", 1.0},           {6, "TAA", std::log(0.25)},
        {6, "TAG", std::log(0.125)}, {6, "CAA", 0.0},         {6, "TGG", 1.0},
        {27, "TGA", std::log(0.25)}, {27, "TAA", std::log(0.25)}, {27, "CAG", std::log(0.125)},
        {2, "ATA", std::log(0.2)}, {2, "ATG", 0.0},           {2, "AGA", std::log(0.5)},  // stops with TAA, TAG
        {2, "TAA", 0.0},           {2, "AGG", std::log(0.5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logWOf(freq, *geneticCode(c.id))[at(c.codon)], c.expected) << c.id << " " << c.codon;
    }
}

// The CAI score over a hand-made logW in which every family's first codon is the
// most frequent and the others have w = 0.5.
class HalfWeights : public ::testing::Test {
protected:
    void SetUp() override {
        model.codonFreq.fill(1.0);
        for (const SynonymousFamily& family : synonymousFamilies) model.codonFreq[family.codons[0]] = 2.0;
        computeLogW(model);
    }
    [[nodiscard]] double caiScore(const std::string& sequence) const { return codonTableScore(model.logW, sequence); }
    AnalysisModel model;
};

TEST_F(HalfWeights, ScoreQuerySequences) {
    const double lnHalf = std::log(0.5);
    const struct {
        const char* sequence;
        double expected;  // NAN: not-a-number expected
    } cases[] = {
        {"", NAN},
        {"ATG", NAN},
        {"ATGTAA", NAN},
        {"ATGGCC", 0.5},                          // C = 2 - 1 = 1
        {"GCAAAAGACTGG", 1.0},                    // only dominant codons
        {"GCCGCA", std::sqrt(0.5)},               // (ln 0.5 + 0) / 2
        {"TRRGCC", 0.5},                          // C = 2 - 4 x 1/4
        {"GCN", std::exp(0.75 * lnHalf)},         // the mean over the expansions
        {"GCCG", 0.5},
        {"GCCGC", 0.5},
    };
    for (const auto& c : cases) {
        const double score = caiScore(c.sequence);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(score)) << c.sequence << " gave " << score;
        } else {
            EXPECT_DOUBLE_EQ(score, c.expected) << c.sequence;
        }
    }
    EXPECT_EQ(caiScore("GCAAAAGACTGG"), 1.0);  // exactly
    EXPECT_EQ(printed(caiScore("GCCGCA")), "0.707107");
}

TEST(CaiOnExampleSets, RibosomalGenesScoreAboveTheGenome) {
    const RecordList reference = test::ribosomalGenes();
    const AnalysisModel model = test::modelFromReference(reference);
    for (CodonIndex i = 0; i < kCodonCount; ++i) {
        EXPECT_TRUE(std::isfinite(model.logW[i])) << indexToCodon(i);
        EXPECT_LE(model.logW[i], i == kCodonAtg || i == kCodonTgg ? 1.0 : 0.0) << indexToCodon(i);
        EXPECT_TRUE(std::isfinite(model.codonFreq[i])) << indexToCodon(i);
    }
    const CodonTable naiveWeights = naive::logWeights(model.codonFreq);
    EXPECT_EQ(std::memcmp(&model.logW, &naiveWeights, sizeof naiveWeights), 0) << "weights differ from the naive form";

    test::expectReferenceGenesScoreHigher(
        model, reference, [](const AnalysisModel& m, const std::string& s) { return codonTableScore(m.logW, s); },
        [](double score) { return score > 0.0 && score <= 1.0; });
}

}  // namespace
}  // namespace quorvane
