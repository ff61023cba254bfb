#pragma once

#include <string>
#include <string_view>

#include "model/analysis_model.h"
#include "run/result_writer.h"

namespace quorvane {

// Writes the score file one row at a time: the header "Sequence, CAI, RCA",
// then for each record its sequence, CAI and RCA, each followed by ",".
// Every line ends with CR LF.
class ScoreWriter {
public:
    explicit ScoreWriter(const AnalysisModel& model) : model_(model) {}

    [[nodiscard]] bool open(const std::string& path);
    void addRecord(std::string_view sequence);
    [[nodiscard]] bool close() { return file_.close(); }

    [[nodiscard]] const ResultWriter& file() const { return file_; }

private:
    const AnalysisModel& model_;
    ResultWriter file_;
};

// Message for a result file that opened but could not be written in full.
[[nodiscard]] std::string writeFailureMessage(const ResultWriter& file);

}  // namespace quorvane
