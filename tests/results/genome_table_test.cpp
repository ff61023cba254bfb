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
    ok.growthGenes = 45;
    ok.cubHe = 0.9148924017876824;
    ok.consistencyHe = 0.5062119085606014;
    ok.cpb = -0.3886504686189607;
    ok.doublingTime = 0.3642739694464373;
    ok.doublingTimeLower = 0.297697833415438;
    ok.doublingTimeUpper = kNaN;
    const std::string scores =
        "dir/a b.fna.gz\tok\t12\t3\tref.fna\t2\tAGG,CTA\t0.500000\t0.250000\t0.333333\t2.000000\t45.125000\t"
        "0.500000\t0.750000\t0.062500";
    // Without the growth columns the row is as it has always been.
    EXPECT_EQ(genomeTableLine(ok, GenomeColumns::Scores), scores + "\n");
    EXPECT_EQ(genomeTableLine(ok, GenomeColumns::ScoresAndGrowth),
              scores + "\t45\t0.914892\t0.506212\t-0.388650\t0.364274\t0.297698\tNA\n");
    EXPECT_EQ(genomeTableHeader(GenomeColumns::Scores), kGenomeTableHeader);
    EXPECT_TRUE(genomeTableHeader(GenomeColumns::ScoresAndGrowth)
                    .ends_with("\tat_reference_cai\tgrowth_genes\tcub_he\tconsistency_he\tcpb\tdoubling_time_h\t"
                               "doubling_time_lower_h\tdoubling_time_upper_h\n"));

    GenomeRow nothingDefined = ok;
    nothingDefined.absentCodons.clear();
    nothingDefined.caiMedian = nothingDefined.referenceCaiMedian = nothingDefined.atReferenceCai = kNaN;
    nothingDefined.growthGenes = 3;
    nothingDefined.cubHe = nothingDefined.doublingTime = nothingDefined.doublingTimeLower = kNaN;
    const std::string undefined = genomeTableLine(nothingDefined, GenomeColumns::ScoresAndGrowth);
    EXPECT_NE(undefined.find("\t0\t-\tNA\t0.250000\t"), std::string::npos) << undefined;
    EXPECT_TRUE(undefined.ends_with("\tNA\tNA\t3\tNA\t0.506212\t-0.388650\tNA\tNA\tNA\n")) << undefined;

    GenomeRow failed;
    failed.file = "b.fna";
    failed.status = "refused";
    for (const GenomeColumns columns : {GenomeColumns::Scores, GenomeColumns::ScoresAndGrowth}) {
        const std::string line = genomeTableLine(failed, columns);
        EXPECT_TRUE(line.starts_with("b.fna\trefused\t\t\t")) << line;
        EXPECT_EQ(line.find_first_not_of('\t', std::string("b.fna\trefused").size()), line.size() - 1);
        for (const std::string& row : {genomeTableLine(ok, columns), genomeTableLine(nothingDefined, columns), line}) {
            EXPECT_EQ(fieldsOf(row), fieldsOf(genomeTableHeader(columns))) << row;
        }
    }
    EXPECT_EQ(fieldsOf(genomeTableHeader(GenomeColumns::ScoresAndGrowth)), 22u);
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
