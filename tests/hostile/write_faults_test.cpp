// Faults while the result files are written: a full disk, a file-size limit
// reached in the middle of a file, a read-only output folder, and an output
// folder removed during the run. Each run prints one message and exits with
// 1; the files written before the fault stay complete, and no later file is
// started.

#include <gtest/gtest.h>

#include "hostile_support.h"

namespace quorvane::hostile {
namespace {

const char* const kSuffixes[] = {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv", "_VerboseOutput.csv"};

void expectOneError(const Outcome& run, const std::vector<std::string>& needles) {
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> errLines = run.errLines();
    ASSERT_EQ(errLines.size(), 1u) << run.err;
    EXPECT_EQ(errLines[0].rfind("quorvane: error: ", 0), 0u) << run.err;
    for (const std::string& needle : needles) {
        EXPECT_NE(errLines[0].find(needle), std::string::npos) << "message lacks '" << needle << "': " << run.err;
    }
}

// A query of `copies` copies of the reference genes, and the result files of
// an undisturbed run over it, named "t" in `dir`/base.
struct Baseline {
    std::string query;
    std::string folder;
};

Baseline makeBaseline(const ScratchDir& dir, int copies) {
    std::string genes;
    const std::string reference = readFile(kReference);
    for (int i = 0; i < copies; ++i) genes += reference;
    Baseline baseline{writeFile(dir.file("query.fna"), genes), dir.file("base")};
    fs::create_directory(baseline.folder);
    const Outcome run = runQuorvane({"-r", kReference, "-q", baseline.query, "-o", baseline.folder, "-n", "t"});
    EXPECT_EQ(run.status, 0) << run.err;
    return baseline;
}

// Files listed in `complete` equal the undisturbed run's; files in `absent`
// were never created.
void expectFiles(const std::string& folder, const Baseline& baseline, const std::vector<std::string>& complete,
                 const std::vector<std::string>& absent) {
    for (const std::string& suffix : complete) {
        EXPECT_EQ(readFile(folder + "/t" + suffix), readFile(baseline.folder + "/t" + suffix)) << suffix;
    }
    for (const std::string& suffix : absent) EXPECT_FALSE(fs::exists(folder + "/t" + suffix)) << suffix;
}

struct FaultCase {
    const char* blocked;                // the result file that cannot be written
    std::vector<std::string> options;   // beyond -r, -q, -o, -n
    std::vector<std::string> complete;  // written before the fault, and complete
    std::vector<std::string> absent;    // after the fault: never started
};

TEST(WriteFault, FullDisk) {
    ScratchDir dir;
    const Baseline baseline = makeBaseline(dir, 1);
    const std::vector<FaultCase> cases = {
        {"_CodonFreq.csv", {}, {}, {"_Output.csv", "_VerboseOutput.csv"}},
        {"_BaseFreq.csv", {}, {"_CodonFreq.csv"}, {"_Output.csv", "_VerboseOutput.csv"}},
        {"_Output.csv", {}, {"_CodonFreq.csv", "_BaseFreq.csv"}, {"_VerboseOutput.csv"}},
        {"_Output.csv", {"--no-verbose"}, {"_CodonFreq.csv", "_BaseFreq.csv"}, {"_VerboseOutput.csv"}},
        {"_VerboseOutput.csv", {}, {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv"}, {}},
    };
    int n = 0;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(std::string(c.blocked) + (c.options.empty() ? "" : " " + c.options[0]));
        const std::string folder = dir.file("full" + std::to_string(n++));
        fs::create_directory(folder);
        fs::create_symlink("/dev/full", folder + "/t" + c.blocked);
        std::vector<std::string> args = {"-r", kReference, "-q", baseline.query, "-o", folder, "-n", "t"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        expectOneError(runQuorvane(args), {folder + "/t" + c.blocked, "No space left on device"});
        expectFiles(folder, baseline, c.complete, c.absent);
    }
}

// The file-size limit makes a write fail part-way through a file, as a disk
// that fills up during the run does.
TEST(WriteFault, DiskFillsUpInTheMiddleOfAFile) {
    ScratchDir dir;
    const Baseline baseline = makeBaseline(dir, 6);  // a score file of some 170 kB
    const std::uint64_t limit = 100'000;
    ASSERT_LT(fs::file_size(baseline.folder + "/t_CodonFreq.csv"), limit);
    ASSERT_GT(fs::file_size(baseline.folder + "/t_Output.csv"), limit);
    const std::vector<FaultCase> cases = {
        {"_Output.csv", {}, {"_CodonFreq.csv", "_BaseFreq.csv"}, {"_VerboseOutput.csv"}},
        {"_Output.csv", {"--no-verbose"}, {"_CodonFreq.csv", "_BaseFreq.csv"}, {"_VerboseOutput.csv"}},
    };
    int n = 0;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "query held" : "query streamed");
        const std::string folder = dir.file("limited" + std::to_string(n++));
        fs::create_directory(folder);
        Launch launch;
        launch.args = {"-r", kReference, "-q", baseline.query, "-o", folder, "-n", "t"};
        launch.args.insert(launch.args.end(), c.options.begin(), c.options.end());
        launch.fileSizeLimit = limit;
        expectOneError(runQuorvane(launch), {folder + "/t" + c.blocked, "File too large"});
        expectFiles(folder, baseline, c.complete, c.absent);
    }

    // A small score file and a large verbose listing: the listing is cut.
    const std::string longGene = writeFile(dir.file("long.fna"), ">long\n" + std::string(30'000, 'C') + "\n");
    const std::string folder = dir.file("verbose");
    fs::create_directory(folder);
    Launch launch;
    launch.args = {"-r", kReference, "-q", longGene, "-o", folder, "-n", "t"};
    launch.fileSizeLimit = limit;
    expectOneError(runQuorvane(launch), {folder + "/t_VerboseOutput.csv", "File too large"});
    EXPECT_EQ(lines(readFile(folder + "/t_Output.csv")).size(), 2u);
}

TEST(WriteFault, ReadOnlyOutputFolderOrFile) {
    ScratchDir dir;
    const Baseline baseline = makeBaseline(dir, 1);
    // Every input where the unprivileged run can read it, wherever the
    // project itself lies.
    const std::string reference = writeFile(dir.file("reference.fna"), readFile(kReference));
    const auto run = [&](const std::string& folder, std::vector<std::string> options) {
        Launch launch;
        launch.args = {"-r", reference, "-q", baseline.query, "-o", folder, "-n", "t"};
        launch.args.insert(launch.args.end(), options.begin(), options.end());
        launch.unprivileged = true;  // root writes into read-only folders
        return runQuorvane(launch);
    };
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

    // A read-only folder: the first file to be made cannot be, and nothing is written.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--no-matrices"}}) {
        SCOPED_TRACE(options.empty() ? "all files" : "no tables");
        const std::string folder = dir.file(options.empty() ? "ro" : "ro-no-tables");
        fs::create_directory(folder);
        fs::permissions(folder, readOnly);
        const Outcome outcome = run(folder, options);
        if (outcome.status == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as an unprivileged user";
        expectOneError(outcome, {"Log file cannot be Opened for Saving"});
        EXPECT_TRUE(fs::is_empty(folder));
    }

    // A read-only file where a result goes, in a folder that can be written:
    // the files before it are complete, and it keeps its old content.
    const std::vector<FaultCase> cases = {
        {"_Output.csv", {"--no-verbose"}, {"_CodonFreq.csv", "_BaseFreq.csv"}, {"_VerboseOutput.csv"}},
        {"_VerboseOutput.csv", {}, {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv"}, {}},
    };
    int n = 0;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.blocked);
        const std::string folder = dir.file("rofile" + std::to_string(n++));
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::all);
        const std::string blocked = writeFile(folder + "/t" + c.blocked, "old\n");
        fs::permissions(blocked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const Outcome outcome = run(folder, c.options);
        if (outcome.status == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as an unprivileged user";
        expectOneError(outcome, {"Log file cannot be Opened for Saving"});
        expectFiles(folder, baseline, c.complete, c.absent);
        EXPECT_EQ(readFile(blocked), "old\n");
    }
}

// The folder goes away after the tables are written and before the score
// file is made (the query comes through a pipe, so the run waits for it).
TEST(WriteFault, OutputFolderRemovedBeforeTheScoreFile) {
    ScratchDir dir;
    const Baseline baseline = makeBaseline(dir, 1);
    const std::string folder = dir.file("out");
    fs::create_directory(folder);
    Fifo query(dir.file("query pipe.fna"));
    Launch launch;
    launch.args = {"-r", kReference, "-q", query.path(), "-o", folder, "-n", "t"};
    Child child(launch);
    const std::string bases = folder + "/t_BaseFreq.csv";
    const std::uintmax_t complete = fs::file_size(baseline.folder + "/t_BaseFreq.csv");
    while (child.running() && !(fs::exists(bases) && fs::file_size(bases) == complete)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    fs::remove_all(folder);
    ASSERT_TRUE(query.write(readFile(baseline.query), child));
    query.finish(child);
    expectOneError(child.finish(), {"Log file cannot be Opened for Saving"});
    EXPECT_FALSE(fs::exists(folder));
}

// The folder goes away while the score file is being written: the file that
// the run was writing is gone, so the run must not report success.
TEST(WriteFault, OutputFolderRemovedWhileTheScoreFileIsWritten) {
    ScratchDir dir;
    const Baseline baseline = makeBaseline(dir, 1);
    const std::string folder = dir.file("out");
    fs::create_directory(folder);
    Fifo query(dir.file("query pipe.fna"));
    Launch launch;
    launch.args = {"-r", kReference, "-q", query.path(), "-o", folder, "-n", "t", "--no-verbose"};
    Child child(launch);
    const std::string genes = readFile(baseline.query);
    ASSERT_TRUE(query.write(std::string_view(genes).substr(0, genes.size() / 2), child));
    ASSERT_TRUE(waitForFile(folder + "/t_Output.csv", child));
    fs::remove_all(folder);
    ASSERT_TRUE(query.write(std::string_view(genes).substr(genes.size() / 2), child));
    query.finish(child);
    const Outcome outcome = child.finish();
    expectOneError(outcome, {folder + "/t_Output.csv"});
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace quorvane::hostile
