#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "stats/growth_statistics.h"

namespace quorvane {

// The published models of the minimal doubling time from codon usage
// (Weissman, Hou and Fuhrman 2021; after Vieira-Silva and Rocha 2010):
// linear models on the Box-Cox transform of the doubling time, fitted to
// species with measured doubling times.
enum class GrowthModel {
    Off,         // no prediction
    Full,        // cub_he, consistency_he and cpb: complete genomes
    Partial,     // cub_he and consistency_he: incomplete genomes (cpb needs every gene)
    Metagenome,  // cub_he alone: mixed or fragmentary gene sets
};

// Every model, in the order the command line lists them.
inline constexpr std::array<GrowthModel, 4> kGrowthModels{GrowthModel::Full, GrowthModel::Partial,
                                                          GrowthModel::Metagenome, GrowthModel::Off};

// "off", "full", "partial", "metagenome".
[[nodiscard]] std::string_view growthModelName(GrowthModel model);

// The Box-Cox exponent of the models: y = (d^lambda - 1) / lambda.
inline constexpr double kGrowthBoxCoxLambda = -0.14141414141414121;

// The doubling time d = (1 + lambda y)^(1 / lambda) of a transformed value
// y; not a number where 1 + lambda y <= 0, where no d gives y.
[[nodiscard]] double doublingTimeOf(double y);

struct GrowthPrediction {
    static constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
    double doublingTime = kUndefined;  // hours
    // The 95% confidence interval of the mean prediction, back-transformed;
    // a bound the back-transform does not define is not a number.
    double lower = kUndefined;
    double upper = kUndefined;
};

// The prediction of `model` (not Off) from the statistics; with a
// temperature (the optimal growth temperature in degrees Celsius), the
// model's variant fitted with the temperature as a further term. The
// interval: y +- t se, with se = sigma sqrt(v' (X'X)^-1 v), v the model's
// terms (1, x1, ...) and t the 0.975 quantile of Student's t with the
// model's residual degrees of freedom. Not a number where a statistic the
// model takes is not one.
[[nodiscard]] GrowthPrediction predictDoublingTime(GrowthModel model, const GrowthStatistics& statistics,
                                                   std::optional<double> temperature = std::nullopt);

}  // namespace quorvane
