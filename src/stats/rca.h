#pragma once

#include "stats/analysis_model.h"

namespace quorvane {

// Fills `logRca` for all 64 codons: ln(t / d x (codonCount + 1)^2), where t is
// the codon's tally passed through single precision and d the product of its
// bases' positional tallies (third, second, then first position).
void computeRcaWeights(AnalysisModel& model);

}  // namespace quorvane
