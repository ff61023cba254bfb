#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/analysis_model.h"
#include "run/run_host.h"
#include "run/run_inputs.h"

namespace quorvane {

struct RunReport {
    bool completed = false;             // every step done, results shown
    std::uint64_t recordsScored = 0;    // rows of the score file
    std::vector<std::string> filesWritten;  // in the order they were written
};

// One whole run, from the inputs to the result files: reference set, tallies,
// both weight tables, table files (logMatrices), query set, score file,
// verbose listing (logVerbose), showResults, then the four input texts are
// emptied and refreshInputs is called. A failure shows exactly one message
// through host.reportError and ends the run; nothing done before it is undone.
RunReport runAnalysis(RunInputs& inputs, RunHost& host);

// Resolves one side (named file, or pasted text saved as a temporary file)
// and appends its records to model.records. False after the failure has been
// reported. May set the side's extension field (pasted text).
[[nodiscard]] bool loadSequenceSet(RunInputs& inputs, InputSide side, AnalysisModel& model, RunHost& host);

}  // namespace quorvane
