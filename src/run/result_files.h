#pragma once

#include <string>

#include "model/analysis_model.h"
#include "run/run_host.h"
#include "run/run_inputs.h"

namespace quorvane {

inline constexpr const char* kCodonTableSuffix = "_CodonFreq.csv";
inline constexpr const char* kBaseTableSuffix = "_BaseFreq.csv";
inline constexpr const char* kScoreSuffix = "_Output.csv";
inline constexpr const char* kVerboseSuffix = "_VerboseOutput.csv";

// Shown when a result file cannot be created or emptied.
inline constexpr const char* kResultFileNotOpened = "Log file cannot be Opened for Saving";

// outputFolder + outputName + suffix, joined with nothing between them.
[[nodiscard]] std::string resultPath(const RunInputs& inputs, const std::string& suffix);

// The codon table and base table files of the reference statistics.
[[nodiscard]] bool writeMatrixFiles(const RunInputs& inputs, const AnalysisModel& model, RunHost& host);
// The score file: CAI and RCA of every record of model.records.
[[nodiscard]] bool writeScoreFile(const RunInputs& inputs, const AnalysisModel& model, RunHost& host);
// The per-codon listing of model.records, one block of columns per record.
[[nodiscard]] bool writeVerboseFile(const RunInputs& inputs, const AnalysisModel& model, RunHost& host);

}  // namespace quorvane
