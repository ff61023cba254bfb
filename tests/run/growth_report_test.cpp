#include "run/growth_report.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

GrowthStatistics statistics(std::uint64_t counted, std::uint64_t highlyExpressed, double cubHe) {
    GrowthStatistics s;
    s.genesCounted = counted;
    s.genesHighlyExpressed = highlyExpressed;
    s.cubHe = cubHe;
    s.consistencyHe = 0.55;
    s.cpb = -0.35;
    return s;
}

TEST(GrowthReport, TooFewHighlyExpressedGenesGiveNoPredictionAndAWarningForAGenome) {
    struct Case {
        std::uint64_t counted;
        std::uint64_t highlyExpressed;
        bool predicted;
        bool warning;
    };
    const Case cases[] = {
        {4000, 9, false, true},   // a genome: worth a warning
        {99, 9, false, false},    // a handful of genes: quietly
        {4000, 0, false, true},
        {4000, 10, true, false},
        {50, 10, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.counted) + " counted, " + std::to_string(c.highlyExpressed) + " highly expressed");
        const GrowthReport report = growthReport({}, statistics(c.counted, c.highlyExpressed, 0.8));
        EXPECT_EQ(report.predicted, c.predicted);
        EXPECT_EQ(std::isfinite(report.prediction.doublingTime), c.predicted);
        EXPECT_EQ(report.worthWarning, c.warning);
        if (!c.predicted) {
            EXPECT_NE(report.note.find(std::to_string(c.highlyExpressed) + " highly expressed gene"), std::string::npos)
                << report.note;
            EXPECT_NE(report.note.find("fewer than the 10"), std::string::npos) << report.note;
            EXPECT_EQ(doublingTimeText(report), "");
        }
    }
}

TEST(GrowthReport, SlowGrowersCarryTheSaturationNote) {
    const GrowthReport fast = growthReport({}, statistics(4000, 40, 0.8));
    EXPECT_LT(fast.prediction.doublingTime, 5.0);
    EXPECT_EQ(fast.note, "");
    GrowthChoice metagenome;
    metagenome.model = GrowthModel::Metagenome;
    const GrowthReport slow = growthReport(metagenome, statistics(4000, 40, 0.2));
    EXPECT_GT(slow.prediction.doublingTime, 5.0);
    EXPECT_TRUE(slow.predicted);
    EXPECT_NE(slow.note.find("saturates for slow growers"), std::string::npos) << slow.note;
    EXPECT_FALSE(slow.worthWarning);
}

TEST(GrowthReport, TheSentenceWithTwoDecimalsAndNaForAnUndefinedBound) {
    GrowthReport report;
    report.predicted = true;
    report.prediction = {0.3642739694464373, 0.297697833415438, 0.4483900804889584};
    EXPECT_EQ(doublingTimeText(report), "predicted minimal doubling time 0.36 h (95% CI 0.30 to 0.45 h)");
    report.prediction = {12.5, 6.25, std::nan("")};
    EXPECT_EQ(doublingTimeText(report), "predicted minimal doubling time 12.50 h (95% CI 6.25 to NA h)");
}

TEST(GrowthReport, ASetOfManyGenomesGetsNoPrediction) {
    GrowthStatistics many = statistics(5000000, kGrowthMostHighlyExpressedGenes + 1, std::nan(""));
    many.consistencyHe = std::nan("");
    const GrowthReport report = growthReport({}, many);
    EXPECT_FALSE(report.predicted);
    EXPECT_TRUE(report.worthWarning);
    EXPECT_NE(report.note.find("more than the 100000"), std::string::npos) << report.note;
}

TEST(GrowthReport, OffComputesNothing) {
    GrowthChoice off;
    off.model = GrowthModel::Off;
    const GrowthReport report = growthReport(off, statistics(4000, 40, 0.8));
    EXPECT_FALSE(report.computed());
    EXPECT_FALSE(report.predicted);
    EXPECT_FALSE(report.worthWarning);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(GrowthReport, OneLineForAPerson) {
    GrowthChoice choice;
    choice.genes = GrowthGenes::Grodon;
    GrowthReport report = growthReport(choice, statistics(1588, 45, 0.9148924017876824));
    report.statistics.consistencyHe = 0.5062119085606014;
    report.statistics.cpb = -0.3886504686189607;
    report.prediction = predictDoublingTime(GrowthModel::Full, report.statistics);
    EXPECT_EQ(growthSummary(report),
              "predicted minimal doubling time 0.36 h (95% CI 0.30 to 0.45 h), from 45 highly expressed genes "
              "(model full, rule grodon)");
    choice.model = GrowthModel::Metagenome;
    choice.temperature = 30;
    const GrowthReport slow = growthReport(choice, statistics(4000, 40, 0.2));
    EXPECT_TRUE(slow.predicted);
    const std::string line = growthSummary(slow);
    EXPECT_NE(line.find("(model metagenome at 30 degrees C, rule grodon); above 5 hours: codon usage bias saturates"),
              std::string::npos)
        << line;
    EXPECT_EQ(growthSummary(growthReport({}, statistics(4000, 5, 0.8))),
              "no growth prediction: 5 highly expressed genes (rule strict), fewer than the 10 a growth prediction "
              "needs");
    EXPECT_EQ(growthSummary(GrowthReport{}), "");
}

}  // namespace
}  // namespace quorvane
