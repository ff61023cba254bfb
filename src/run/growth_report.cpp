#include "run/growth_report.h"

#include <cmath>
#include <cstdio>

namespace quorvane {

namespace {

std::string hours(double value) {
    if (!std::isfinite(value)) return "NA";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

GrowthReport growthReport(const GrowthChoice& choice, const GrowthStatistics& statistics) {
    GrowthReport report;
    report.choice = choice;
    report.statistics = statistics;
    if (!report.computed()) return report;
    const std::uint64_t highlyExpressed = statistics.genesHighlyExpressed;
    if (highlyExpressed < kGrowthLeastHighlyExpressedGenes) {
        report.note = std::to_string(highlyExpressed) +
                      (highlyExpressed == 1 ? " highly expressed gene" : " highly expressed genes") + " (rule " +
                      std::string(growthGenesName(choice.genes)) + "), fewer than the " +
                      std::to_string(kGrowthLeastHighlyExpressedGenes) + " a growth prediction needs";
    } else if (highlyExpressed > kGrowthMostHighlyExpressedGenes) {
        report.note = std::to_string(highlyExpressed) + " highly expressed genes, more than the " +
                      std::to_string(kGrowthMostHighlyExpressedGenes) +
                      " of which the growth statistics keep the codons: a set of many genomes? (give them as a "
                      "batch, one file each)";
    } else {
        report.prediction = predictDoublingTime(choice.model, statistics, choice.temperature);
        report.predicted = std::isfinite(report.prediction.doublingTime);
        if (!report.predicted) {
            report.note = std::isfinite(statistics.cubHe)
                              ? "the model gives no doubling time for these statistics (beyond the range of its transform)"
                              : "cub_he and consistency_he are not defined for these genes";
        } else if (report.prediction.doublingTime > kGrowthSaturationHours) {
            report.note = "above 5 hours: codon usage bias saturates for slow growers, so the prediction is "
                          "unreliable beyond saying that growth is slow";
        }
    }
    report.worthWarning = !report.predicted && statistics.genesCounted >= kGrowthLeastGenomeGenes;
    return report;
}

std::string doublingTimeText(const GrowthReport& report) {
    if (!report.predicted) return {};
    std::string text = "predicted minimal doubling time ";
    text.append(hours(report.prediction.doublingTime));
    text.append(" h (95% CI ");
    text.append(hours(report.prediction.lower));
    text.append(" to ");
    text.append(hours(report.prediction.upper));
    text.append(" h)");
    return text;
}

std::string growthSummary(const GrowthReport& report) {
    if (!report.computed()) return {};
    if (!report.predicted) {
        std::string line = "no growth prediction: ";
        line.append(report.note);
        return line;
    }
    std::string line = doublingTimeText(report);
    line.append(", from ");
    line.append(std::to_string(report.statistics.genesHighlyExpressed));
    line.append(" highly expressed genes (model ");
    line.append(growthModelName(report.choice.model));
    if (report.choice.temperature) {
        char degrees[64];
        std::snprintf(degrees, sizeof degrees, " at %g degrees C", *report.choice.temperature);
        line.append(degrees);
    }
    line.append(", rule ");
    line.append(growthGenesName(report.choice.genes));
    line.append(")");
    if (!report.note.empty()) {
        line.append("; ");
        line.append(report.note);
    }
    return line;
}

}  // namespace quorvane
