#include "stats/gene_composition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "example_sets.h"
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
        const double enc = geneComposition(c.sequence, standardAminoAcids()).enc;
        if (std::isnan(c.enc)) {
            EXPECT_TRUE(std::isnan(enc)) << c.name << ": " << enc;
        } else {
            EXPECT_NEAR(enc, c.enc, 1e-12) << c.name;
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
        GeneCompositionAccumulator accumulator(standardAminoAcids());
        accumulator.add(c.sequence);
        const GeneComposition r = accumulator.finish();
        EXPECT_TRUE(sameOrBothNaN(r.enc, geneComposition(c.sequence, standardAminoAcids()).enc)) << c.name;
        EXPECT_EQ(r.codons, c.codons) << c.name;
        EXPECT_EQ(r.ambiguousCodons, c.ambiguous) << c.name;
        std::uint64_t counted = 0;
        for (std::uint64_t n : accumulator.counts()) counted += n;
        EXPECT_EQ(counted, c.codons - c.ambiguous) << c.name;
        for (const auto& [value, expected, what] : {std::tuple{r.gc, c.gc, "GC"}, {r.gc3s, c.gc3s, "GC3s"}}) {
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(value)) << c.name << " " << what << ": " << value;
            } else {
                EXPECT_NEAR(value, expected, 1e-15) << c.name << " " << what;
            }
        }
    }
    GeneCompositionAccumulator mixed(standardAminoAcids());
    mixed.add("ATGNNNGCCRAYGCCTT");
    EXPECT_EQ(mixed.counts()[static_cast<std::size_t>(codonToIndex("ATG"))], 1u);
    EXPECT_EQ(mixed.counts()[static_cast<std::size_t>(codonToIndex("GCC"))], 2u);
}

// Every way of cutting a gene into pieces gives what the whole gene gives,
// and reset() forgets the previous gene, trailing letters included.
TEST(GeneComposition, PiecesAndResetMatchTheWholeGene) {
    const std::string gene = repeat(kOneCodonEach, 1) + "NNGCCRAY" + allCodons() + "GA";
    GeneCompositionAccumulator wholeGene(standardAminoAcids());
    wholeGene.add(gene);
    const GeneComposition whole = wholeGene.finish();
    GeneCompositionAccumulator accumulator(standardAminoAcids());
    auto expectSame = [&](const GeneComposition& r, const std::string& how) {
        EXPECT_EQ(accumulator.counts(), wholeGene.counts()) << how;
        EXPECT_EQ(r.codons, whole.codons) << how;
        EXPECT_EQ(r.ambiguousCodons, whole.ambiguousCodons) << how;
        EXPECT_TRUE(sameOrBothNaN(r.gc, whole.gc)) << how;
        EXPECT_TRUE(sameOrBothNaN(r.gc3s, whole.gc3s)) << how;
        EXPECT_TRUE(sameOrBothNaN(r.enc, whole.enc)) << how;
    };
    for (std::size_t size = 1; size <= 7; ++size) {
        accumulator.reset();
        accumulator.add("CG");  // a previous gene's unfinished codon
        accumulator.reset();
        for (std::size_t at = 0; at < gene.size(); at += size) {
            accumulator.add(std::string_view(gene).substr(at, size));
            accumulator.add("");
        }
        expectSame(accumulator.finish(), "pieces of " + std::to_string(size));
    }
    for (std::size_t cut = 0; cut <= 6; ++cut) {
        for (std::size_t second = cut; second <= cut + 5; ++second) {
            accumulator.reset();
            accumulator.add(std::string_view(gene).substr(0, cut));
            accumulator.add(std::string_view(gene).substr(cut, second - cut));
            accumulator.add(std::string_view(gene).substr(second));
            expectSame(accumulator.finish(), "cuts at " + std::to_string(cut) + ", " + std::to_string(second));
        }
    }
}

// A gene of a few codons and a gene of billions (as a record read in parts
// can be) go the same way: the counts of a small gene, times a factor that
// keeps every ratio, give the same GC and GC3s to the bit, and the number of
// codons alone does not change a result.
TEST(GeneComposition, HugeGenesAsSmallOnes) {
    GeneCompositionAccumulator accumulator(standardAminoAcids());
    accumulator.add(repeat(kOneCodonEach, 3) + allCodons() + std::string(kFourAndSixTwice) + "TTTTTTGGG");
    const std::array<std::uint64_t, 64> counts = accumulator.counts();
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
    const GeneComposition one = geneComposition(repeat(oneEach, 2) + "AGA", mito);
    EXPECT_NEAR(one.enc, 20.0, 1e-12);
    EXPECT_DOUBLE_EQ(one.gc3s, 1.0);  // ATG and TGG are synonymous here
    EXPECT_EQ(one.codons, 41u);
    EXPECT_DOUBLE_EQ(one.gc, 38.0 / 60.0);  // the stop AGA left out
    // No three-codon class to estimate and no single-codon term: twelve
    // two-codon amino acids at F = 1/3 (three of them absent), eight more at
    // F = 1 give 36 + 6 + 2.
    EXPECT_NEAR(geneComposition(std::string(kTwoCodonPairs) + std::string(kFourAndSixTwice), mito).enc, 44.0, 1e-12);
    // 36 + 42 + 22 = 100, lowered to 61 though the code has 60 sense codons.
    EXPECT_DOUBLE_EQ(geneComposition(repeat(allCodons(), 2), mito).enc, 61.0);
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

    GeneCompositionAccumulator accumulator(standardAminoAcids());
    double maxEnc = 0.0, maxGc3s = 0.0, maxGc = 0.0;
    int withoutEnc = 0;
    for (std::size_t i = 0; i < genes.size(); ++i) {
        const CodonWRow& row = rows[i];
        ASSERT_EQ(row.title, geneTitle(i));
        ASSERT_EQ(row.values.size(), 3u) << genes[i].name;
        accumulator.reset();
        const std::string& sequence = genes[i].sequence;
        accumulator.add(std::string_view(sequence).substr(0, sequence.size() / 2));
        accumulator.add(std::string_view(sequence).substr(sequence.size() / 2));
        const GeneComposition ours = accumulator.finish();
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
