#include "results/genome_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::size_t fieldsOf(std::string_view line) { return static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1; }

TEST(GenomeTable, MedianOfTheDefinedValues) {
    struct Case {
        std::vector<double> values;
        double median;
    };
    const Case cases[] = {
        {{3, 1, 2}, 2},
        {{4, 1, 3, 2}, 2.5},
        {{5}, 5},
        {{kNaN, 7, kInf, 1, -kInf}, 4},  // undefined values left out
        {{0.25, 0.25, 0.75, 0.25}, 0.25},
    };
    for (const Case& c : cases) {
        std::vector<double> values = c.values;
        EXPECT_DOUBLE_EQ(medianOf(values), c.median);
    }
    for (std::vector<double> none : {std::vector<double>{}, std::vector<double>{kNaN, kInf}}) {
        EXPECT_TRUE(std::isnan(medianOf(none)));
    }
}

TEST(GenomeTable, RowsHaveTheHeadersFieldsWhetherTheGenomeWasScoredOrNot) {
    GenomeRow ok;
    ok.file = "dir/a\tb.fna.gz";
    ok.status = "ok";
    ok.genes = 12;
    ok.referenceGenes = 3;
    ok.reference = "ref.fna";
    ok.absentCodons = {"AGG", "CTA"};
    ok.caiMedian = 0.5;
    ok.caiMean = 0.25;
    ok.rcaMedian = 1.0 / 3.0;
    ok.rcaMean = 2;
    ok.encMedian = 45.125;
    ok.gc3sMedian = 0.5;
    ok.referenceCaiMedian = 0.75;
    ok.atReferenceCai = 0.0625;
    EXPECT_EQ(genomeTableLine(ok),
              "dir/a b.fna.gz\tok\t12\t3\tref.fna\t2\tAGG,CTA\t0.500000\t0.250000\t0.333333\t2.000000\t45.125000\t"
              "0.500000\t0.750000\t0.062500\n");

    GenomeRow nothingDefined = ok;
    nothingDefined.absentCodons.clear();
    nothingDefined.caiMedian = nothingDefined.referenceCaiMedian = nothingDefined.atReferenceCai = kNaN;
    const std::string undefined = genomeTableLine(nothingDefined);
    EXPECT_NE(undefined.find("\t0\t-\tNA\t0.250000\t"), std::string::npos) << undefined;
    EXPECT_TRUE(undefined.ends_with("\tNA\tNA\n")) << undefined;

    GenomeRow failed;
    failed.file = "b.fna";
    failed.status = "refused";
    const std::string line = genomeTableLine(failed);
    EXPECT_TRUE(line.starts_with("b.fna\trefused\t\t\t")) << line;
    EXPECT_EQ(line.find_first_not_of('\t', std::string("b.fna\trefused").size()), line.size() - 1);
    for (const std::string& row : {genomeTableLine(ok), undefined, line}) {
        EXPECT_EQ(fieldsOf(row), fieldsOf(kGenomeTableHeader)) << row;
    }
}

GeneComposition composition(double enc, double gc3s) {
    GeneComposition c;
    c.enc = enc;
    c.gc3s = gc3s;
    return c;
}

TEST(GenomeTable, FiguresOverTheGenesAndTheirReferenceGenes) {
    GenomeFigures figures;
    struct Gene {
        const char* name;
        double cai, rca, enc, gc3s;
    };
    const Gene genes[] = {
        {"rplA", 0.8, 1.5, 30, 0.6}, {"x", 0.2, 0.5, 50, 0.4},   {"rplA", 0.6, 1.0, 40, 0.5},
        {"y", kNaN, kNaN, kNaN, kNaN}, {"rplB", 0.4, 1.0, 60, 0.3},
    };
    for (const Gene& gene : genes) {
        const GeneComposition c = composition(gene.enc, gene.gc3s);
        figures.add({gene.name, c, {gene.cai, gene.rca}});
    }
    // Each name takes one gene, in file order; a name not found takes none.
    EXPECT_EQ(figures.caiOf({"rplA", "rplB", "nope"}), (std::vector<double>{0.8, 0.4}));
    EXPECT_EQ(figures.caiOf({"rplA", "rplA"}), (std::vector<double>{0.8, 0.6}));

    GenomeRow row;
    figures.fill(row, {0.8, 0.4, 0.6});
    EXPECT_EQ(row.genes, 5u);
    EXPECT_DOUBLE_EQ(row.caiMedian, 0.5);
    EXPECT_DOUBLE_EQ(row.caiMean, 0.5);
    EXPECT_DOUBLE_EQ(row.rcaMedian, 1.0);
    EXPECT_DOUBLE_EQ(row.rcaMean, 1.0);
    EXPECT_DOUBLE_EQ(row.encMedian, 45);
    EXPECT_DOUBLE_EQ(row.gc3sMedian, 0.45);
    EXPECT_DOUBLE_EQ(row.referenceCaiMedian, 0.6);
    // 0.8 and 0.6 reach 0.6 out of the four genes with a CAI (the one without is left out).
    EXPECT_DOUBLE_EQ(row.atReferenceCai, 0.5);

    GenomeRow noReference;
    GenomeFigures again;
    again.add({"x", composition(50, 0.4), {0.2, 0.5}});
    again.fill(noReference, {});
    EXPECT_TRUE(std::isnan(noReference.referenceCaiMedian));
    EXPECT_TRUE(std::isnan(noReference.atReferenceCai));
}

}  // namespace
}  // namespace quorvane
