#include "stats/gene_composition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "example_sets.h"
#include "naive/naive_rules.h"
#include "stats/codon_score.h"
#include "stats/genetic_code.h"
#include "support/run_process.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

std::string repeat(std::string_view codons, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += codons;
    return out;
}

// One codon of every amino acid, each ending in G or C where the amino acid
// has more than one codon; 38 of the 60 letters are G or C.
constexpr std::string_view kOneCodonEach =
    "TTCCTGATCGTGAGCCCGACCGCGTACCACCAGAACAAGGACGAGTGCTGGCGCGGCATG";

// The 64 codons in alphabetical order.
std::string allCodons() {
    std::string out;
    for (CodonIndex index = 0; index < 64; ++index) out += indexToCodon(index);
    return out;
}

// Each two-codon amino acid with both codons twice (F = 1/3), each four- and
// six-codon amino acid with one codon twice (F = 1), Met and Trp once.
constexpr std::string_view kTwoCodonPairs =
    "TTTTTTTTCTTC" "TATTATTACTAC" "CATCATCACCAC" "CAACAACAGCAG" "AATAATAACAAC"
    "AAAAAAAAGAAG" "GATGATGACGAC" "GAAGAAGAGGAG" "TGTTGTTGCTGC";
constexpr std::string_view kFourAndSixTwice = "GTGGTGCCGCCGACCACCGCGGCGGGCGGCCTGCTGAGCAGCCGCCGC";

bool sameOrBothNaN(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A gene's codons counted as a run counts them, while it is scored, and its
// composition from those counts.
struct Composed {
    CodonCounts counts;
    GeneComposition composition;
};

const CodonTable kNoWeights{};

Composed composed(std::string_view sequence, const AminoAcidCode& aminoAcids = standardAminoAcids()) {
    Composed out;
    (void)CodonScorer(kNoWeights, kNoWeights).score(sequence, out.counts);
    out.composition =
        GeneCompositionAccumulator(aminoAcids).compose(out.counts.plain, sequence.size() / 3, out.counts.ambiguous);
    return out;
}

struct EncCase {
    const char* name;
    std::string sequence;
    double enc;  // NaN: not defined
};

TEST(GeneComposition, EffectiveNumberOfCodons) {
    const double nan = std::nan("");
    const std::string pairs(kTwoCodonPairs);
    const std::string fourSix(kFourAndSixTwice);
    const std::vector<EncCase> cases = {
        // F = 1 everywhere: 2 + 9 + 1 + 5 + 3.
        {"one codon per amino acid", repeat(kOneCodonEach, 2) + "TAA", 20.0},
        // F2 = 1/3, F3 = 1/5, F4 = 1/7, F6 = 1/11 give 102, lowered to 61.
        {"every codon twice", repeat(allCodons(), 2), 61.0},
        // F2 = 1/3, F4 = F6 = 1: the missing Ile takes F3 = (1/3 + 1) / 2,
        // so 2 + 27 + 1.5 + 5 + 3.
        {"Ile missing", pairs + fourSix + "ATGTGG", 38.5},
        // Three different Ile codons give F = 0: left out, as if missing.
        {"Ile with no codon twice", pairs + fourSix + "ATAATCATT", 38.5},
        {"Ile once", pairs + fourSix + "ATT", 38.5},
        // F3 = 1 beside F2 = 1/3: 2 + 27 + 1 + 5 + 3.
        {"Ile one codon twice", pairs + fourSix + "ATCATC", 38.0},
        {"no six-codon amino acid", pairs + "GTGGTGCCGCCGACCACCGCGGCGGGCGGCATCATC", nan},
        {"two-codon amino acids each once",
         "TTTTATCATCAAAATAAAGATGAATGT" + fourSix + "ATCATC", nan},
        {"Ile missing and no four-codon amino acid", pairs + "CTGCTGAGCAGCCGCCGC", nan},
        {"stops and single-codon amino acids only", "ATGTGGTAATAGTGA", nan},
        {"ambiguous codons only", "NNNRYSATG", nan},
        {"empty", "", nan},
    };
    for (const EncCase& c : cases) {
        // The naive form is held to the worked values as well.
        for (const auto& [enc, form] : {std::pair{composed(c.sequence).composition.enc, "compose"},
                                        std::pair{naive::geneComposition(c.sequence).enc, "naive form"}}) {
            if (std::isnan(c.enc)) {
                EXPECT_TRUE(std::isnan(enc)) << c.name << ", " << form << ": " << enc;
            } else {
                EXPECT_NEAR(enc, c.enc, 1e-12) << c.name << ", " << form;
            }
        }
    }
}

struct CompositionCase {
    const char* name;
    std::string sequence;
    std::uint64_t codons;
    std::uint64_t ambiguous;
    double gc;    // NaN: not defined
    double gc3s;  // NaN: not defined
};

TEST(GeneComposition, CodonCountsGcAndGc3s) {
    const double nan = std::nan("");
    const std::vector<CompositionCase> cases = {
        {"one codon per amino acid, stop left out", repeat(kOneCodonEach, 2) + "TAA", 41, 0, 38.0 / 60.0, 1.0},
        // Sense codons: 94 of 183 letters G or C; 29 of the 59 synonymous
        // codons end in G or C (9 of 18, 1 of 3, 10 of 20, 9 of 18).
        {"every codon once", allCodons(), 64, 0, 94.0 / 183.0, 29.0 / 59.0},
        {"stops out of both", "TAGGGGTGA", 3, 0, 1.0, 1.0},
        {"Met and Trp in GC, not in GC3s", "ATGTGGGCA", 3, 0, 5.0 / 9.0, 0.0},
        {"Met only", "ATG", 1, 0, 1.0 / 3.0, nan},
        {"ambiguous codons and a trailing pair", "ATGNNNGCCRAYGC", 4, 2, 4.0 / 6.0, 1.0},
        {"one letter after the last codon", "GCAT", 1, 0, 2.0 / 3.0, 0.0},
        {"ambiguous only", "SSSWWW", 2, 2, nan, nan},
        {"empty", "", 0, 0, nan, nan},
    };
    for (const CompositionCase& c : cases) {
        const Composed gene = composed(c.sequence);
        const GeneComposition& r = gene.composition;
        const GeneComposition plain = naive::geneComposition(c.sequence);
        EXPECT_EQ(r.codons, c.codons) << c.name;
        EXPECT_EQ(r.ambiguousCodons, c.ambiguous) << c.name;
        EXPECT_EQ(plain.codons, c.codons) << c.name;
        EXPECT_EQ(plain.ambiguousCodons, c.ambiguous) << c.name;
        std::uint64_t counted = 0;
        for (std::uint64_t n : gene.counts.plain) counted += n;
        EXPECT_EQ(counted, c.codons - c.ambiguous) << c.name;
        for (const auto& [value, plainValue, expected, what] :
             {std::tuple{r.gc, plain.gc, c.gc, "GC"}, {r.gc3s, plain.gc3s, c.gc3s, "GC3s"}}) {
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(value)) << c.name << " " << what << ": " << value;
            } else {
                EXPECT_NEAR(value, expected, 1e-15) << c.name << " " << what;
            }
            EXPECT_TRUE(sameOrBothNaN(value, plainValue)) << c.name << " " << what;
        }
    }
    const Composed mixed = composed("ATGNNNGCCRAYGCCTT");
    EXPECT_EQ(mixed.counts.plain[static_cast<std::size_t>(codonToIndex("ATG"))], 1u);
    EXPECT_EQ(mixed.counts.plain[static_cast<std::size_t>(codonToIndex("GCC"))], 2u);
}

// A record read in parts is scored piece by piece, each piece but the last
// a whole number of codons: however it is cut, the counts, and so the
// composition, are those of the whole gene.
TEST(GeneComposition, PiecesOfARecordMatchTheWholeGene) {
    const std::string gene = repeat(kOneCodonEach, 1) + "NNGCCRAY" + allCodons() + "GA";
    const Composed whole = composed(gene);
    const CodonScorer scorer(kNoWeights, kNoWeights);
    const GeneCompositionAccumulator composer(standardAminoAcids());
    const auto expectSame = [&](const std::vector<std::size_t>& cuts, const std::string& how) {
        ScoreSums sums;
        CodonCounts counts;
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            scorer.add(sums, std::string_view(gene).substr(from, cut - from), counts);
            scorer.add(sums, "", counts);
            from = cut;
        }
        scorer.add(sums, std::string_view(gene).substr(from), counts);
        ASSERT_EQ(sums.codons, gene.size() / 3) << how;
        EXPECT_EQ(counts.plain, whole.counts.plain) << how;
        EXPECT_EQ(counts.ambiguous, whole.counts.ambiguous) << how;
        const GeneComposition r = composer.compose(counts.plain, sums.codons, counts.ambiguous);
        EXPECT_EQ(r.codons, whole.composition.codons) << how;
        EXPECT_EQ(r.ambiguousCodons, whole.composition.ambiguousCodons) << how;
        EXPECT_TRUE(sameOrBothNaN(r.gc, whole.composition.gc)) << how;
        EXPECT_TRUE(sameOrBothNaN(r.gc3s, whole.composition.gc3s)) << how;
        EXPECT_TRUE(sameOrBothNaN(r.enc, whole.composition.enc)) << how;
    };
    for (std::size_t size = 3; size <= 21; size += 3) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = size; at < gene.size(); at += size) cuts.push_back(at);
        expectSame(cuts, "pieces of " + std::to_string(size));
    }
    for (std::size_t cut = 0; cut <= 6; cut += 3) {
        for (std::size_t second = cut; second <= cut + 15; second += 3) {
            expectSame({cut, second}, "cuts at " + std::to_string(cut) + ", " + std::to_string(second));
        }
    }
}

// A gene of a few codons and a gene of billions (as a record read in parts
// can be) go the same way: the counts of a small gene, times a factor that
// keeps every ratio, give the same GC and GC3s to the bit, and the number of
// codons alone does not change a result.
TEST(GeneComposition, HugeGenesAsSmallOnes) {
    const GeneCompositionAccumulator accumulator(standardAminoAcids());
    const std::array<std::uint64_t, 64> counts =
        composed(repeat(kOneCodonEach, 3) + allCodons() + std::string(kFourAndSixTwice) + "TTTTTTGGG").counts.plain;
    std::uint64_t codons = 0;
    for (const std::uint64_t c : counts) codons += c;
    const GeneComposition small = accumulator.compose(counts, codons, 0);
    for (const std::uint64_t factor : {std::uint64_t{1} << 13, std::uint64_t{1} << 16, std::uint64_t{1000003},
                                       std::uint64_t{1} << 27}) {
        std::array<std::uint64_t, 64> scaled{};
        for (std::size_t i = 0; i < 64; ++i) scaled[i] = counts[i] * factor;
        const GeneComposition huge = accumulator.compose(scaled, codons * factor, 0);
        EXPECT_EQ(huge.gc, small.gc) << "times " << factor;
        EXPECT_EQ(huge.gc3s, small.gc3s) << "times " << factor;
        EXPECT_GT(huge.enc, 20.0) << "times " << factor;
        EXPECT_LT(huge.enc, 61.0) << "times " << factor;
    }
    for (const std::uint64_t more : {std::uint64_t{1} << 20, std::uint64_t{1} << 21, std::uint64_t{1} << 40}) {
        const GeneComposition same = accumulator.compose(counts, codons + more, 3);
        EXPECT_EQ(same.codons, codons + more);
        EXPECT_EQ(same.ambiguousCodons, 3u);
        EXPECT_EQ(same.gc, small.gc);
        EXPECT_EQ(same.gc3s, small.gc3s);
        EXPECT_EQ(same.enc, small.enc);
    }
}

// The vertebrate mitochondrial code (NCBI table 2), entered the way a caller
// would: no single-codon or three-codon amino acids, AGA and AGG stops.
AminoAcidCode vertebrateMitochondrialCode() {
    constexpr char kNcbiOrder[] = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG";
    constexpr int kNcbiPosition[4] = {2, 1, 3, 0};
    AminoAcidCode code{};
    for (CodonIndex index = 0; index < 64; ++index) {
        code[static_cast<std::size_t>(index)] =
            kNcbiOrder[16 * kNcbiPosition[index / 16] + 4 * kNcbiPosition[(index / 4) % 4] + kNcbiPosition[index % 4]];
    }
    return code;
}

TEST(GeneComposition, OtherGeneticCodes) {
    const AminoAcidCode mito = vertebrateMitochondrialCode();
    // Twelve two-codon, six four-codon and two six-codon amino acids.
    const std::string oneEach = "TTCCTGATCGTGAGCCCGACCGCGTACCACCAGAACAAGGACGAGTGCTGGCGCGGCATG";
    const GeneComposition one = composed(repeat(oneEach, 2) + "AGA", mito).composition;
    EXPECT_NEAR(one.enc, 20.0, 1e-12);
    EXPECT_DOUBLE_EQ(one.gc3s, 1.0);  // ATG and TGG are synonymous here
    EXPECT_EQ(one.codons, 41u);
    EXPECT_DOUBLE_EQ(one.gc, 38.0 / 60.0);  // the stop AGA left out
    // No three-codon class to estimate and no single-codon term: twelve
    // two-codon amino acids at F = 1/3 (three of them absent), eight more at
    // F = 1 give 36 + 6 + 2.
    EXPECT_NEAR(composed(std::string(kTwoCodonPairs) + std::string(kFourAndSixTwice), mito).composition.enc, 44.0,
                1e-12);
    // 36 + 42 + 22 = 100, lowered to 61 though the code has 60 sense codons.
    EXPECT_DOUBLE_EQ(composed(repeat(allCodons(), 2), mito).composition.enc, 61.0);
}

// --- Against the naive form, under every genetic code -----------------------

// How far apart compose and the naive form may put ENC. GC and GC3s are one
// division of two exact integer sums in both, and must agree to the bit. F is
// not taken the same way: compose squares the counts in integers and divides
// once, (sum(c^2) / n - 1) / (n - 1); the naive form adds squared shares
// p = c / n in floating point, (n * sum(p^2) - 1) / (n - 1); the class means
// and K / F terms add up in other orders too. The two differ by rounding
// alone, a few units in the last place of each term, while a wrong class,
// amino acid, count or fallback moves ENC by far more than this.
constexpr double kEncRelativeTolerance = 1e-14;

::testing::AssertionResult sameComposition(const GeneComposition& fast, const GeneComposition& plain) {
    if (fast.codons != plain.codons || fast.ambiguousCodons != plain.ambiguousCodons) {
        return ::testing::AssertionFailure() << "codons " << fast.codons << " (" << fast.ambiguousCodons
                                             << " ambiguous) against " << plain.codons << " ("
                                             << plain.ambiguousCodons << ")";
    }
    if (!sameBits(fast.gc, plain.gc) || !sameBits(fast.gc3s, plain.gc3s)) {
        return ::testing::AssertionFailure() << std::hexfloat << "GC " << fast.gc << ", GC3s " << fast.gc3s
                                             << " against " << plain.gc << ", " << plain.gc3s;
    }
    const bool encAgrees = std::isnan(fast.enc) ? std::isnan(plain.enc)
                                                : std::fabs(fast.enc - plain.enc) <=
                                                      kEncRelativeTolerance * std::fabs(plain.enc);
    if (!encAgrees) {
        return ::testing::AssertionFailure() << std::setprecision(17) << "ENC " << fast.enc << " against "
                                             << plain.enc;
    }
    return ::testing::AssertionSuccess();
}

// Draws genes of one genetic code: each gene favours its codons unevenly and
// leaves some out (whole amino acids now and then), so that ENC runs from 20
// to the ceiling and is undefined for short genes; a few codons are written
// in lower case, and some hold an ambiguity code or another letter.
class GeneDraw {
public:
    explicit GeneDraw(std::uint32_t seed) : random_(seed) {}

    std::string gene(std::size_t codons) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> weights(65);
        for (double& w : weights) {
            const double u = unit(random_);
            w = u < 0.3 ? 0.0 : u * u * u * u;  // uneven, a few codons absent
        }
        weights[64] = unit(random_) < 0.5 ? 0.0 : 0.02;  // the ambiguous codons
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        std::uniform_int_distribution<std::size_t> ambiguous(0, kAmbiguous.size() - 1);
        std::string out;
        out.reserve(3 * codons + 2);
        for (std::size_t i = 0; i < codons; ++i) {
            const int codon = pick(random_);
            if (codon == 64) {
                out += kAmbiguous[ambiguous(random_)];
                continue;
            }
            std::string text = indexToCodon(codon);
            if (unit(random_) < 0.01) {
                for (char& c : text) c = static_cast<char>(c - 'A' + 'a');
            }
            out += text;
        }
        out.append(static_cast<std::size_t>(random_() % 3), 'G');  // letters after the last whole codon
        return out;
    }

    std::size_t length() {
        // Mostly short or middling genes, where ENC may be undefined or fall
        // back for a lone three-codon amino acid; some long ones.
        const auto kind = random_() % 10;
        if (kind < 4) return random_() % 40;
        if (kind < 9) return 40 + random_() % 600;
        return 600 + random_() % 6000;
    }

private:
    static constexpr std::array<std::string_view, 7> kAmbiguous{"NNN", "GCN", "RAY", "ATN", "TRA", "acn", "G-C"};
    std::mt19937 random_;
};

// compose, fed the counts a run takes while scoring, against the naive form
// on random genes: GC and GC3s to the bit, ENC to rounding, under every
// genetic code, so every class size there is (5, 7 and 8 codons among them,
// in codes 3, 5, 9, 12, 14, 16, 21 to 26 and 33).
TEST(GeneComposition, EveryGeneticCodeAgreesWithTheNaiveForm) {
    GeneDraw draw(20240611);
    for (const GeneticCode& code : geneticCodes()) {
        const GeneCompositionAccumulator composer(code.aminoAcids());
        const CodonScorer scorer(kNoWeights, kNoWeights, code);
        int encBelowCeiling = 0;
        int encUndefined = 0;
        for (int round = 0; round < 300; ++round) {
            const std::string gene = draw.gene(draw.length());
            CodonCounts counts;
            (void)scorer.score(gene, counts);
            const GeneComposition fast = composer.compose(counts.plain, gene.size() / 3, counts.ambiguous);
            const GeneComposition plain = naive::geneComposition(gene, code);
            ASSERT_TRUE(sameComposition(fast, plain)) << "table " << code.id() << ", gene " << gene;
            encBelowCeiling += fast.enc < 61.0 ? 1 : 0;
            encUndefined += std::isnan(fast.enc) ? 1 : 0;
        }
        // The draw reaches both kinds of ENC under every code.
        EXPECT_GT(encBelowCeiling, 100) << "table " << code.id();
        EXPECT_GT(encUndefined, 10) << "table " << code.id();
    }
}

// From 2^21 / 3 codons on, the sums of GC letters no longer fit the packed
// fields, and compose takes them codon by codon. Random counts, scaled to
// just under that bound, just past it and far beyond, under every code.
TEST(GeneComposition, LongGenesAgreeWithTheNaiveFormUnderEveryCode) {
    const std::uint64_t bound = ((std::uint64_t{1} << 21) - 1) / 3;
    std::mt19937 random(77);
    for (const GeneticCode& code : geneticCodes()) {
        const GeneCompositionAccumulator composer(code.aminoAcids());
        for (int round = 0; round < 20; ++round) {
            std::array<std::uint64_t, 64> shape{};
            std::uint64_t shapeTotal = 0;
            for (std::uint64_t& c : shape) {
                c = random() % 4 == 0 ? 0 : random() % 16;
                shapeTotal += c;
            }
            const std::uint64_t ambiguous = random() % 3;
            // At most 15 x 2^26 a codon, so that sums of squares fit 64 bits.
            for (const std::uint64_t scale : {(bound - 1 - ambiguous) / shapeTotal, bound / shapeTotal + 1,
                                              std::uint64_t{1} << 22, std::uint64_t{1} << 26}) {
                CodonCounts counts;
                for (std::size_t i = 0; i < 64; ++i) counts.plain[i] = shape[i] * scale;
                counts.ambiguous = ambiguous;
                const std::uint64_t codons = shapeTotal * scale + ambiguous;
                EXPECT_TRUE(sameComposition(composer.compose(counts.plain, codons, counts.ambiguous),
                                            naive::geneComposition(counts, codons, code)))
                    << "table " << code.id() << ", " << codons << " codons";
            }
        }
    }
    // A whole sequence past the bound, through the scorer's counts as in a run.
    GeneDraw draw(5);
    std::string block = draw.gene(100'000);
    block.resize(block.size() / 3 * 3);
    std::string gene;
    for (int i = 0; i < 7; ++i) gene += block;
    gene += draw.gene(1000);
    for (const int id : {1, 5, 12}) {
        const GeneticCode& code = *geneticCode(id);
        CodonCounts counts;
        (void)CodonScorer(kNoWeights, kNoWeights, code).score(gene, counts);
        EXPECT_TRUE(sameComposition(
            GeneCompositionAccumulator(code.aminoAcids()).compose(counts.plain, gene.size() / 3, counts.ambiguous),
            naive::geneComposition(gene, code)))
            << "table " << id;
    }
}

// Where the packed sums of GC letters would first overflow 21 bits: a gene
// of nothing but GGG and CCC (three G or C letters a codon) around
// 2^21 / 3 codons, with and without ambiguous codons. GC and GC3s stay 1.
TEST(GeneComposition, GcOfAllGcCodonsAroundThePackedBound) {
    const std::size_t ggg = static_cast<std::size_t>(codonToIndex("GGG"));
    const std::size_t ccc = static_cast<std::size_t>(codonToIndex("CCC"));
    const GeneCompositionAccumulator composer(standardAminoAcids());
    const std::uint64_t bound = ((std::uint64_t{1} << 21) - 1) / 3;
    for (std::uint64_t codons = bound - 3; codons <= bound + 3; ++codons) {
        for (const std::uint64_t ambiguous : {std::uint64_t{0}, std::uint64_t{2}}) {
            CodonCounts counts;
            counts.plain[ggg] = (codons - ambiguous) / 2;
            counts.plain[ccc] = codons - ambiguous - counts.plain[ggg];
            counts.ambiguous = ambiguous;
            const GeneComposition fast = composer.compose(counts.plain, codons, ambiguous);
            EXPECT_EQ(fast.gc, 1.0) << codons << " codons, " << ambiguous << " ambiguous";
            EXPECT_EQ(fast.gc3s, 1.0) << codons << " codons, " << ambiguous << " ambiguous";
            EXPECT_TRUE(sameComposition(fast, naive::geneComposition(counts, codons)))
                << codons << " codons, " << ambiguous << " ambiguous";
        }
    }
}

// --- Agreement with CodonW on the E. coli K-12 genes -----------------------

// The short title gene i goes in under.
std::string geneTitle(std::size_t i) {
    std::string title = "g";
    title += std::to_string(i);
    return title;
}

struct CodonWRow {
    std::string title;
    std::vector<std::string> values;  // Nc, GC3s, GC; none when CodonW wrote none
};

std::vector<CodonWRow> readCodonWIndices(const std::string& text) {
    std::vector<CodonWRow> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        CodonWRow row;
        fields >> row.title;
        for (std::string value; fields >> value;) row.values.push_back(value);
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(GeneCompositionAgainstCodonW, EveryEscherichiaColiGene) {
    const std::string codonw = testing::findOnPath("codonw");
    if (codonw.empty()) GTEST_SKIP() << "codonw is not installed";
    const RecordList genes = test::genomeGenes();
    ASSERT_EQ(genes.size(), 4140u);

    // CodonW reads a title of more than about 200 characters partly as
    // sequence, so each gene goes in under a short title of its own.
    std::string fasta;
    for (std::size_t i = 0; i < genes.size(); ++i) {
        fasta += '>';
        fasta += geneTitle(i);
        fasta += '\n';
        fasta += genes[i].sequence;
        fasta += '\n';
    }
    const testing::ScratchDir dir;
    testing::writeFile(dir.file("genes.fna"), fasta);
    const testing::ProcessResult run =
        testing::runProcess(codonw, {"genes.fna", "genes.out", "genes.blk", "-enc", "-gc3s", "-gc", "-nomenu",
                                     "-silent", "-nowarn", "-noblk", "-machine"},
                            "", dir.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<CodonWRow> rows = readCodonWIndices(testing::readFile(dir.file("genes.out")));
    ASSERT_EQ(rows.size(), genes.size()) << run.out << run.err;

    double maxEnc = 0.0, maxGc3s = 0.0, maxGc = 0.0;
    int withoutEnc = 0;
    for (std::size_t i = 0; i < genes.size(); ++i) {
        const CodonWRow& row = rows[i];
        ASSERT_EQ(row.title, geneTitle(i));
        ASSERT_EQ(row.values.size(), 3u) << genes[i].name;
        const GeneComposition ours = composed(genes[i].sequence).composition;
        if (row.values[0].front() == '*') {
            ++withoutEnc;
            EXPECT_TRUE(std::isnan(ours.enc)) << genes[i].name << ": " << ours.enc;
        } else {
            const double diff = std::fabs(ours.enc - std::stod(row.values[0]));
            maxEnc = std::max(maxEnc, diff);
            EXPECT_LE(diff, 0.01) << genes[i].name << ": " << ours.enc << " against " << row.values[0];
        }
        const double gc3sDiff = std::fabs(ours.gc3s - std::stod(row.values[1]));
        const double gcDiff = std::fabs(ours.gc - std::stod(row.values[2]));
        maxGc3s = std::max(maxGc3s, gc3sDiff);
        maxGc = std::max(maxGc, gcDiff);
        EXPECT_LE(gc3sDiff, 0.001) << genes[i].name << ": " << ours.gc3s << " against " << row.values[1];
        EXPECT_LE(gcDiff, 0.001) << genes[i].name << ": " << ours.gc << " against " << row.values[2];
    }
    EXPECT_EQ(withoutEnc, 47);
    RecordProperty("MaxEncDifference", std::to_string(maxEnc));
    RecordProperty("MaxGc3sDifference", std::to_string(maxGc3s));
    RecordProperty("MaxGcDifference", std::to_string(maxGc));
}

}  // namespace
}  // namespace quorvane
