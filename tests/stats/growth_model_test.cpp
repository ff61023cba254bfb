#include "stats/growth_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane {
namespace {

GrowthStatistics statistics(double cubHe, double consistencyHe, double cpb) {
    GrowthStatistics s;
    s.cubHe = cubHe;
    s.consistencyHe = consistencyHe;
    s.cpb = cpb;
    return s;
}

// S. pyogenes: the published doubling time and interval of the full model.
TEST(GrowthModel, FullModelOfStreptococcusPyogenes) {
    const GrowthPrediction prediction =
        predictDoublingTime(GrowthModel::Full, statistics(0.9148924017876824, 0.5062119085606014, -0.3886504686189607));
    EXPECT_NEAR(prediction.doublingTime, 0.36427, 5e-6);
    EXPECT_NEAR(prediction.lower, 0.29770, 5e-6);
    EXPECT_NEAR(prediction.upper, 0.44839, 5e-6);
}

// Every training species of the full model: its statistics (six decimals)
// give its fitted doubling time (four decimals).
TEST(GrowthModel, FullModelGivesTheFittedDoublingTimeOfEveryTrainingSpecies) {
    std::ifstream csv(QUORVANE_FIXTURES "/growth/full_model_training.csv");
    ASSERT_TRUE(csv);
    std::string line;
    const auto next = [&] {
        if (!std::getline(csv, line)) return false;
        if (line.ends_with('\r')) line.pop_back();  // the file has CR LF line ends
        return true;
    };
    ASSERT_TRUE(next());
    // species, measured d, CUBHE, ConsistencyHE, CPB, fitted d
    ASSERT_TRUE(line.starts_with("species,d_hours_measured,CUBHE,ConsistencyHE,CPB,")) << line;
    int rows = 0;
    double largest = 0.0;
    while (next()) {
        // The species' name may hold commas: the five numbers are the last fields.
        std::vector<double> numbers;
        std::size_t end = line.size();
        for (int k = 0; k < 5; ++k) {
            const std::size_t comma = line.rfind(',', end - 1);
            numbers.insert(numbers.begin(), std::stod(line.substr(comma + 1, end - comma - 1)));
            end = comma;
        }
        const double fitted = numbers[4];
        const double d = predictDoublingTime(GrowthModel::Full, statistics(numbers[1], numbers[2], numbers[3])).doublingTime;
        // Rounding of the statistics moves d by up to about 2e-4 h near 16 h.
        EXPECT_NEAR(d, fitted, 5e-5 + 1.5e-5 * fitted) << line;
        largest = std::max(largest, std::abs(d - fitted));
        ++rows;
    }
    EXPECT_EQ(rows, 334);
    EXPECT_LT(largest, 3e-4);
}

TEST(GrowthModel, BackTransformIsUndefinedWhereNoDoublingTimeGivesTheValue) {
    EXPECT_DOUBLE_EQ(doublingTimeOf(0.0), 1.0);
    EXPECT_NEAR(doublingTimeOf((std::pow(2.0, kGrowthBoxCoxLambda) - 1.0) / kGrowthBoxCoxLambda), 2.0, 1e-12);
    EXPECT_TRUE(std::isnan(doublingTimeOf(-1.0 / kGrowthBoxCoxLambda)));  // 1 + lambda y = 0
    EXPECT_TRUE(std::isnan(doublingTimeOf(10.0)));
    EXPECT_TRUE(std::isnan(doublingTimeOf(std::nan(""))));
}

// A slow grower near the end of the transform's range: the upper bound is
// not defined, the rest is.
TEST(GrowthModel, AnUpperBoundBeyondTheTransformIsUndefined) {
    const GrowthPrediction slow = predictDoublingTime(GrowthModel::Metagenome, statistics(-0.3, 0, 0));
    EXPECT_GT(slow.doublingTime, 5.0);
    EXPECT_LT(slow.lower, slow.doublingTime);
    EXPECT_TRUE(std::isnan(slow.upper));
    EXPECT_TRUE(std::isnan(predictDoublingTime(GrowthModel::Metagenome, statistics(-1.0, 0, 0)).doublingTime));
}

// Each model takes its own statistics: the partial model ignores cpb, the
// metagenome model everything but cub_he; the temperature variants lower
// the doubling time of a warmer optimum, and the interval always holds it.
TEST(GrowthModel, EachModelTakesItsOwnStatistics) {
    const GrowthStatistics base = statistics(0.8, 0.55, -0.35);
    GrowthStatistics noCpb = base;
    noCpb.cpb = std::nan("");
    GrowthStatistics onlyCub = noCpb;
    onlyCub.consistencyHe = std::nan("");
    EXPECT_TRUE(std::isnan(predictDoublingTime(GrowthModel::Full, noCpb).doublingTime));
    EXPECT_EQ(predictDoublingTime(GrowthModel::Partial, noCpb).doublingTime,
              predictDoublingTime(GrowthModel::Partial, base).doublingTime);
    EXPECT_EQ(predictDoublingTime(GrowthModel::Metagenome, onlyCub).doublingTime,
              predictDoublingTime(GrowthModel::Metagenome, base).doublingTime);
    EXPECT_TRUE(std::isnan(predictDoublingTime(GrowthModel::Off, base).doublingTime));
    for (const GrowthModel model : {GrowthModel::Full, GrowthModel::Partial, GrowthModel::Metagenome}) {
        SCOPED_TRACE(growthModelName(model));
        const GrowthPrediction cool = predictDoublingTime(model, base, 20.0);
        const GrowthPrediction warm = predictDoublingTime(model, base, 40.0);
        EXPECT_GT(cool.doublingTime, warm.doublingTime);
        EXPECT_NE(predictDoublingTime(model, base).doublingTime, cool.doublingTime);
        for (const GrowthPrediction& p : {cool, warm, predictDoublingTime(model, base)}) {
            EXPECT_LT(p.lower, p.doublingTime);
            EXPECT_GT(p.upper, p.doublingTime);
        }
    }
}

}  // namespace
}  // namespace quorvane
