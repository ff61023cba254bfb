#pragma once

#include <cstdint>
#include <string>

#include "run/run_plan.h"
#include "stats/growth_model.h"
#include "stats/growth_statistics.h"

namespace quorvane {

// Fewer highly expressed genes than this (after the rule for counted genes)
// give no prediction.
inline constexpr std::uint64_t kGrowthLeastHighlyExpressedGenes = 10;
// A query with fewer counted genes than this is taken for a set of genes,
// not a genome: it goes without a prediction quietly, with no warning.
inline constexpr std::uint64_t kGrowthLeastGenomeGenes = 100;
// Predictions above this many hours are unreliable: codon usage bias
// saturates for slow growers.
inline constexpr double kGrowthSaturationHours = 5.0;

// The growth statistics of a run's query and what the model makes of them.
struct GrowthReport {
    GrowthChoice choice{GrowthModel::Off, GrowthGenes::Strict, {}};  // model Off: nothing was computed
    GrowthStatistics statistics;
    GrowthPrediction prediction;
    bool predicted = false;  // a doubling time came out
    // Why there is no prediction, or what to know about the one there is
    // (above kGrowthSaturationHours); empty when there is nothing to say.
    std::string note;
    // No prediction for a query that is a genome (kGrowthLeastGenomeGenes):
    // the note is worth a warning.
    bool worthWarning = false;

    [[nodiscard]] bool computed() const { return choice.model != GrowthModel::Off; }
};

// The report of `choice` on the statistics of a query.
[[nodiscard]] GrowthReport growthReport(const GrowthChoice& choice, const GrowthStatistics& statistics);

// The report in one line, for a person: "predicted minimal doubling time
// 0.36 h (95% CI 0.30 to 0.45 h), from 45 highly expressed genes (model
// full, rule grodon)" and the note after "; "; without a prediction, "no
// growth prediction: " and why; "" when nothing was computed.
[[nodiscard]] std::string growthSummary(const GrowthReport& report);

// "predicted minimal doubling time 0.36 h (95% CI 0.30 to 0.45 h)", hours
// with two decimals, NA for a bound that is not defined; "" without a
// prediction.
[[nodiscard]] std::string doublingTimeText(const GrowthReport& report);

}  // namespace quorvane
