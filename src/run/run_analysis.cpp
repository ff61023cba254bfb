#include "run/run_analysis.h"

#include <unistd.h>

#include "cai/cai.h"
#include "model/record_list_loader.h"
#include "run/record_stream.h"
#include "run/result_files.h"
#include "run/score_writer.h"
#include "run/sequence_input.h"
#include "stats/rca.h"
#include "stats/reference_tally.h"

namespace quorvane {

namespace {


// Reads the reference set straight into the tallies: the records are not
// kept, and the reading frame runs on across records as over one joined text.
bool tallyReference(RunInputs& inputs, AnalysisModel& model, RunHost& host) {
    const std::unique_ptr<SequenceInput> input = SequenceInput::open(inputs, InputSide::Reference, host);
    if (!input) return false;
    ReferenceTally tally;
    const StreamOutcome outcome =
        streamRecords(*input, RunProgress::Stage::Reference, host, [&](const RecordBatch& batch) {
            tally.add(batch.letters);
            return true;
        });
    if (outcome == StreamOutcome::ReadFailed) {
        host.reportError(input->readError());
        return false;
    }
    if (!input->finish(host)) return false;
    tally.finish(model);
    return true;
}

// Scores the query set as it is read, one row per record in file order,
// without holding the set in memory.
bool streamScores(RunInputs& inputs, const AnalysisModel& model, RunHost& host, RunReport& report) {
    const std::unique_ptr<SequenceInput> input = SequenceInput::open(inputs, InputSide::Query, host);
    if (!input) return false;
    ScoreWriter writer(model);
    const std::string path = resultPath(inputs, kScoreSuffix);
    if (!writer.open(path)) {
        host.reportFileError(kResultFileNotOpened, path, writer.file().error());
        return false;
    }
    const StreamOutcome outcome =
        streamRecords(*input, RunProgress::Stage::Query, host, [&](const RecordBatch& batch) {
            for (std::size_t i = 0; i < batch.size(); ++i) writer.addRecord(batch.sequence(i));
            report.recordsScored += batch.size();
            return !writer.file().failed();
        });
    if (outcome == StreamOutcome::ReadFailed) {
        // The rows written so far are not the whole set: leave no score file
        // that could pass for one, as when the set is read before scoring.
        (void)writer.close();
        ::unlink(path.c_str());
        host.reportError(input->readError());
        return false;
    }
    if (!writer.close()) {
        host.reportError(writeFailureMessage(writer.file()));
        return false;
    }
    if (!input->finish(host)) return false;
    report.filesWritten.push_back(path);
    return true;
}

}  // namespace

bool loadSequenceSet(RunInputs& inputs, InputSide side, AnalysisModel& model, RunHost& host) {
    const std::unique_ptr<SequenceInput> input = SequenceInput::open(inputs, side, host);
    if (!input) return false;
    if (SequenceReader* reader = input->reader()) {
        const std::size_t before = model.records.size();
        const FileReadResult result = loadRecordList(*reader, model.records);
        if (result.kind == FileReadResult::Kind::ReadFailed) {
            model.records.resize(before);
            host.reportError(input->readError());
            return false;
        }
    }
    return input->finish(host);
}

RunReport runAnalysis(RunInputs& inputs, RunHost& host) {
    RunReport report;
    AnalysisModel model;

    if (!tallyReference(inputs, model, host)) return report;
    computeLogW(model);
    computeRcaWeights(model);

    if (inputs.logMatrices) {
        if (!writeMatrixFiles(inputs, model, host)) return report;
        report.filesWritten.push_back(resultPath(inputs, kCodonTableSuffix));
        report.filesWritten.push_back(resultPath(inputs, kBaseTableSuffix));
    }

    model.records.clear();
    if (inputs.logVerbose) {
        // The listing runs across all records at once: the set is held.
        if (!loadSequenceSet(inputs, InputSide::Query, model, host)) return report;
        if (!writeScoreFile(inputs, model, host)) return report;
        report.recordsScored = model.records.size();
        report.filesWritten.push_back(resultPath(inputs, kScoreSuffix));
        if (!writeVerboseFile(inputs, model, host)) return report;
        report.filesWritten.push_back(resultPath(inputs, kVerboseSuffix));
    } else if (!streamScores(inputs, model, host, report)) {
        return report;
    }

    report.completed = true;
    host.showResults();
    inputs.referenceFile.clear();
    inputs.referenceText.clear();
    inputs.queryFile.clear();
    inputs.queryText.clear();
    host.refreshInputs();
    return report;
}

}  // namespace quorvane
