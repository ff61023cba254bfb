#include "run/run_analysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <zlib.h>

#include "fake_host.h"
#include "run/result_files.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

const std::string kFixtures = std::string(QUORVANE_FIXTURES) + "/run/";
const std::string kExamples = QUORVANE_EXAMPLES;

RunInputs fileInputs(const ScratchDir& dir) {
    RunInputs inputs;
    inputs.startDirectory = dir.path();
    inputs.outputFolder = dir.prefix();
    inputs.outputName = "t";
    inputs.referenceFile = kFixtures + "gcn_reference.fna";
    inputs.referenceExtension = "fna";
    inputs.queryFile = kFixtures + "small_query.fna";
    inputs.queryExtension = "fna";
    return inputs;
}

std::vector<std::string> filesIn(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RunAnalysis, CompleteRunWritesEveryFileShowsResultsAndEmptiesTheInputTexts) {
    ScratchDir dir;
    RunInputs inputs = fileInputs(dir);
    inputs.referenceText = "ignored, a file is named";
    FakeHost host;
    const RunReport report = runAnalysis(inputs, host);
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(report.recordsScored, 5u);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.resultsShown, 1);
    EXPECT_EQ(host.refreshes, 1);
    for (const char* suffix : {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv", "_VerboseOutput.csv"}) {
        EXPECT_EQ(readFile(resultPath(inputs, suffix)), readFile(kFixtures + "expected" + suffix)) << suffix;
    }
    EXPECT_EQ(inputs.referenceFile, "");
    EXPECT_EQ(inputs.referenceText, "");
    EXPECT_EQ(inputs.queryFile, "");
    EXPECT_EQ(inputs.queryText, "");
    EXPECT_EQ(inputs.referenceExtension, "fna");
    EXPECT_EQ(inputs.outputName, "t");

    // Pressed again at once: the texts are gone.
    FakeHost again;
    EXPECT_FALSE(runAnalysis(inputs, again).completed);
    EXPECT_EQ(again.errors, std::vector<std::string>{"Enter the Reference File"});
}

TEST(RunAnalysis, SwitchesDecideWhichFilesAreWritten) {
    struct Case {
        bool matrices;
        bool verbose;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {false, false, {"t_Output.csv"}},
        {true, false, {"t_BaseFreq.csv", "t_CodonFreq.csv", "t_Output.csv"}},
        {false, true, {"t_Output.csv", "t_VerboseOutput.csv"}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunInputs inputs = fileInputs(dir);
        inputs.logMatrices = c.matrices;
        inputs.logVerbose = c.verbose;
        FakeHost host;
        EXPECT_TRUE(runAnalysis(inputs, host).completed);
        EXPECT_EQ(filesIn(dir), c.files);
        EXPECT_EQ(readFile(dir.file("t_Output.csv")), readFile(kFixtures + "expected_Output.csv"));
    }
}

// Every failure shows exactly one message, shows no results, keeps the input
// texts, and leaves what was written before it.
TEST(RunAnalysis, FailuresShowOneMessageAndEndTheRun) {
    struct Case {
        const char* what;
        void (*prepare)(RunInputs&, const ScratchDir&);
        const char* message;
        std::vector<std::string> filesLeft;
    };
    const Case cases[] = {
        {"no reference", [](RunInputs& in, const ScratchDir&) { in.referenceFile.clear(); },
         "Enter the Reference File", {}},
        {"reference never picked", [](RunInputs& in, const ScratchDir&) { in.referenceExtension.clear(); },
         "Enter the Correct Reference File", {}},
        {"reference extension in mixed case", [](RunInputs& in, const ScratchDir&) { in.referenceExtension = "Fas"; },
         "Enter the Correct Reference File", {}},
        {"no query", [](RunInputs& in, const ScratchDir&) { in.queryFile.clear(); }, "Enter the Sequence File",
         {"t_BaseFreq.csv", "t_CodonFreq.csv"}},
        {"query extension not taken", [](RunInputs& in, const ScratchDir&) { in.queryExtension = "fa"; },
         "Enter the Correct Sequence File", {"t_BaseFreq.csv", "t_CodonFreq.csv"}},
        {"score file blocked",
         [](RunInputs& in, const ScratchDir& dir) { fs::create_directory(dir.file("t_Output.csv")); (void)in; },
         "Log file cannot be Opened for Saving", {"t_BaseFreq.csv", "t_CodonFreq.csv", "t_Output.csv"}},
        {"verbose file blocked",
         [](RunInputs& in, const ScratchDir& dir) { fs::create_directory(dir.file("t_VerboseOutput.csv")); (void)in; },
         "Log file cannot be Opened for Saving",
         {"t_BaseFreq.csv", "t_CodonFreq.csv", "t_Output.csv", "t_VerboseOutput.csv"}},
        {"output folder missing", [](RunInputs& in, const ScratchDir& dir) { in.outputFolder = dir.prefix() + "gone/"; },
         "Log file cannot be Opened for Saving", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        RunInputs inputs = fileInputs(dir);
        c.prepare(inputs, dir);
        const RunInputs before = inputs;
        FakeHost host;
        EXPECT_FALSE(runAnalysis(inputs, host).completed);
        EXPECT_EQ(host.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(host.resultsShown, 0);
        EXPECT_EQ(host.refreshes, 0);
        EXPECT_EQ(inputs.referenceFile, before.referenceFile);
        EXPECT_EQ(inputs.queryFile, before.queryFile);
        EXPECT_EQ(filesIn(dir), c.filesLeft);
    }
    {
        // The score file is complete when the verbose file cannot be opened.
        ScratchDir dir;
        RunInputs inputs = fileInputs(dir);
        fs::create_directory(dir.file("t_VerboseOutput.csv"));
        FakeHost host;
        (void)runAnalysis(inputs, host);
        EXPECT_EQ(readFile(dir.file("t_Output.csv")), readFile(kFixtures + "expected_Output.csv"));
    }
}

TEST(RunAnalysis, AFullDiskIsAFailureNeverASuccess) {
    for (const bool verbose : {false, true}) {
        ScratchDir dir;
        RunInputs inputs = fileInputs(dir);
        inputs.logVerbose = verbose;
        fs::create_symlink("/dev/full", dir.file("t_Output.csv"));
        FakeHost host;
        EXPECT_FALSE(runAnalysis(inputs, host).completed);
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_NE(host.errors[0].find("No space left on device"), std::string::npos);
        EXPECT_EQ(host.resultsShown, 0);
    }
}

TEST(RunAnalysis, MissingNamedReferenceFileGivesAnEmptySetNotAMessage) {
    ScratchDir dir;
    RunInputs inputs = fileInputs(dir);
    inputs.referenceFile = dir.file("nowhere.fna");
    FakeHost host;
    EXPECT_TRUE(runAnalysis(inputs, host).completed);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_NE(readFile(dir.file("t_CodonFreq.csv")).find("AAA,inf,"), std::string::npos);
}

TEST(RunAnalysis, BrokenGzipQueryIsReportedNeverShortened) {
    const std::string whole = readFile(kExamples + "/ecoli_k12_cds.fna.gz");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string corrupt = whole;
    for (std::size_t i = 5000; i < 5100; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    const Case cases[] = {{"truncated", whole.substr(0, whole.size() / 2)}, {"corrupt", corrupt}};
    for (const Case& c : cases) {
        for (const bool verbose : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (verbose ? " with listing" : ""));
            ScratchDir dir;
            RunInputs inputs = fileInputs(dir);
            inputs.logVerbose = verbose;
            inputs.queryFile = dir.file("query.fna");
            writeFile(inputs.queryFile, c.bytes);
            FakeHost host;
            EXPECT_FALSE(runAnalysis(inputs, host).completed);
            ASSERT_EQ(host.errors.size(), 1u);
            EXPECT_EQ(host.errors[0].rfind(inputs.queryFile + ": ", 0), 0u) << host.errors[0];
            EXPECT_NE(host.errors[0].find("gzip"), std::string::npos) << host.errors[0];
        }
    }
}

TEST(RunAnalysis, StreamedAndHeldQuerySetsGiveTheSameScoreFile) {
    ScratchDir dir;
    std::string files[2];
    for (const bool verbose : {false, true}) {
        RunInputs inputs = fileInputs(dir);
        inputs.referenceFile = kExamples + "/ecoli_k12_ribosomal.fna";
        inputs.queryFile = kExamples + "/ecoli_k12_cds.fna.gz";
        inputs.logVerbose = verbose;
        inputs.logMatrices = false;
        FakeHost host;
        const RunReport report = runAnalysis(inputs, host);
        ASSERT_TRUE(report.completed);
        EXPECT_EQ(report.recordsScored, 4140u);
        files[verbose] = readFile(dir.file("t_Output.csv"));
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(std::count(files[0].begin(), files[0].end(), '\n'), 4141);
}

TEST(RunAnalysis, PastedTextRunsLikeFilesAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    RunInputs inputs = fileInputs(dir);
    inputs.referenceFile.clear();
    inputs.referenceText = ">r\r\nGCN\r\n";
    inputs.queryFile.clear();
    inputs.queryText = readFile(kFixtures + "small_query.fna");
    FakeHost host;
    ASSERT_TRUE(runAnalysis(inputs, host).completed);
    EXPECT_EQ(inputs.referenceExtension, "fas");
    EXPECT_EQ(inputs.queryExtension, "fas");
    for (const char* suffix : {"_CodonFreq.csv", "_Output.csv", "_VerboseOutput.csv"}) {
        EXPECT_EQ(readFile(resultPath(inputs, suffix)), readFile(kFixtures + "expected" + suffix)) << suffix;
    }
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"t_BaseFreq.csv", "t_CodonFreq.csv", "t_Output.csv",
                                                       "t_VerboseOutput.csv"}));

    // Plain text without ">": read as blocks of lines; a query failure
    // still removes the reference's temporary file.
    RunInputs failing = fileInputs(dir);
    failing.referenceFile.clear();
    failing.referenceText = "GCN";
    failing.queryFile.clear();
    FakeHost failed;
    EXPECT_FALSE(runAnalysis(failing, failed).completed);
    EXPECT_EQ(failed.errors, std::vector<std::string>{"Enter the Sequence File"});
    EXPECT_EQ(failing.referenceExtension, "txt");
    EXPECT_EQ(failing.referenceText, "GCN");
    EXPECT_FALSE(fs::exists(dir.file("paste_reference_file.txt")));
}

TEST(RunAnalysis, PastedTextNeedsAWritableStartDirectory) {
    ScratchDir dir;
    RunInputs inputs = fileInputs(dir);
    inputs.referenceFile.clear();
    inputs.referenceText = "GCN";
    inputs.startDirectory = dir.file("no-such-folder");
    FakeHost host;
    EXPECT_FALSE(runAnalysis(inputs, host).completed);
    EXPECT_EQ(host.errors, std::vector<std::string>{"File Cannot be Opened"});
    EXPECT_EQ(inputs.referenceExtension, "txt");
}

TEST(RunAnalysis, LoadSequenceSetAppendsTheSidesRecords) {
    ScratchDir dir;
    RunInputs inputs = fileInputs(dir);
    AnalysisModel model;
    FakeHost host;
    ASSERT_TRUE(loadSequenceSet(inputs, InputSide::Query, model, host));
    ASSERT_EQ(model.records.size(), 5u);
    EXPECT_EQ(model.records[0].name, "a");
    EXPECT_EQ(model.records[4].sequence, "GCNTRRAAAGC");
    // The same file through the plain-text reader: two blocks of lines, the
    // header lines read as sequence text.
    inputs.queryExtension = "txt";
    ASSERT_TRUE(loadSequenceSet(inputs, InputSide::Query, model, host));
    ASSERT_EQ(model.records.size(), 7u);
    EXPECT_EQ(model.records[5].name, "");
    EXPECT_EQ(model.records[5].sequence, "AAAABAAAGAAC");
}

}  // namespace
}  // namespace quorvane
