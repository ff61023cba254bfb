#include "run/run_analysis.h"

#include <gtest/gtest.h>

#include <set>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <chrono>
#include <functional>
#include <utility>

#include "stats/cai.h"
#include "stats/codon.h"
#include "stats/codon_score.h"
#include "fake_host.h"
#include "readers/codon_usage_table.h"
#include "results/codon_counts_table.h"
#include "results/codon_usage_file.h"
#include "results/gene_table.h"
#include "results/score_writer.h"
#include "stats/codon_counting.h"
#include "stats/gene_composition.h"
#include "stats/spread_codon_counts.h"
#include "stats/rca.h"
#include "stats/reference_tally.h"
#include "naive/naive_rules.h"
#include "support/printed.h"
#include "support/test_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::printed;
using testing::readFile;
using testing::filesIn;
using testing::ScratchDir;
using testing::writeFile;

const std::string kFixtures = std::string(QUORVANE_FIXTURES) + "/run/";
const std::string kExamples = QUORVANE_EXAMPLES;
const char* const kSuffixes[] = {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv", "_VerboseOutput.csv"};

InputPlan fileInput(const std::string& path) {
    InputPlan input;
    input.path = path;
    input.label = path;
    input.format = SequenceFormat::Fasta;
    return input;
}

RunPlan filePlan(const ScratchDir& dir) {
    RunPlan plan;
    plan.reference = fileInput(kFixtures + "gcn_reference.fna");
    plan.query = fileInput(kFixtures + "small_query.fna");
    plan.files = resultFilesFor(dir.prefix(), "t");
    return plan;
}

TEST(RunAnalysis, CompleteRunWritesEveryFileAndReportsIt) {
    ScratchDir dir;
    const RunPlan plan = filePlan(dir);
    FakeHost host;
    const RunReport report = runAnalysis(plan, host);
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(report.failure, RunFailure::None);
    EXPECT_EQ(report.referenceRecords, 1u);
    EXPECT_EQ(report.recordsScored, 5u);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(report.filesWritten, plan.filesToWrite());
    for (const char* suffix : kSuffixes) {
        EXPECT_EQ(readFile(dir.file(std::string("t") + suffix)), readFile(kFixtures + "expected" + suffix)) << suffix;
    }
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
        RunPlan plan = filePlan(dir);
        plan.writeMatrices = c.matrices;
        plan.writeVerbose = c.verbose;
        plan.writeGenes = false;
        plan.writeSummary = false;
        FakeHost host;
        EXPECT_TRUE(runAnalysis(plan, host).completed);
        EXPECT_EQ(filesIn(dir), c.files);
        EXPECT_EQ(readFile(dir.file("t_Output.csv")), readFile(kFixtures + "expected_Output.csv"));
    }
}

// Every failure reports exactly one message, and leaves the files of an
// earlier run exactly as they were, with no temporary file beside them.
TEST(RunAnalysis, FailuresReportOneMessageAndLeaveEarlierFilesUntouched) {
    struct Case {
        const char* what;
        void (*prepare)(RunPlan&, const ScratchDir&);
        RunFailure failure;
        const char* messageStart;
    };
    const Case cases[] = {
        {"reference missing", [](RunPlan& p, const ScratchDir& d) { p.reference = fileInput(d.file("no.fna")); },
         RunFailure::InputUnusable, "no.fna: no such file"},
        {"query is a folder", [](RunPlan& p, const ScratchDir& d) { p.query = fileInput(d.path()); },
         RunFailure::InputUnusable, ": is a folder, not a sequence file"},
        {"score file name is a folder",
         [](RunPlan&, const ScratchDir& d) {
             fs::remove(d.file("t_Output.csv"));
             fs::create_directory(d.file("t_Output.csv"));
         },
         RunFailure::ResultFailed, "Log file cannot be Opened for Saving"},
        {"verbose file name is a folder",
         [](RunPlan&, const ScratchDir& d) {
             fs::remove(d.file("t_VerboseOutput.csv"));
             fs::create_directory(d.file("t_VerboseOutput.csv"));
         },
         RunFailure::ResultFailed, "Log file cannot be Opened for Saving"},
        {"codon counts table name is a folder",
         [](RunPlan& p, const ScratchDir& d) {
             p.writeCodonCounts = true;
             fs::create_directory(d.file("t_CodonCounts.tsv"));
         },
         RunFailure::ResultFailed, "Log file cannot be Opened for Saving"},
        {"query's codon usage table name is a folder, after the query is scored",
         [](RunPlan& p, const ScratchDir& d) {
             p.writeCodonUsage = p.writeCodonCounts = true;
             fs::create_directory(d.file("t_CodonUsage.cut"));
         },
         RunFailure::ResultFailed, "Log file cannot be Opened for Saving"},
        {"output folder missing", [](RunPlan& p, const ScratchDir& d) { p.files = resultFilesFor(d.prefix() + "gone/", "t"); },
         RunFailure::ResultFailed, "Log file cannot be Opened for Saving"},
        {"query cut short",
         [](RunPlan& p, const ScratchDir& d) {
             const std::string whole = readFile(kExamples + "/ecoli_k12_cds.fna.gz");
             p.query = fileInput(writeFile(d.file("cut.fna.gz"), whole.substr(0, whole.size() / 2)));
         },
         RunFailure::InputFailed, "cut.fna.gz: "},
    };
    for (const Case& c : cases) {
        for (const bool verbose : {false, true}) {
            if (!verbose && std::string_view(c.what).starts_with("verbose")) continue;
            SCOPED_TRACE(std::string(c.what) + (verbose ? ", with listing" : ""));
            ScratchDir dir;
            for (const char* suffix : kSuffixes) writeFile(dir.file(std::string("t") + suffix), "earlier run");
            RunPlan plan = filePlan(dir);
            plan.writeVerbose = verbose;
            c.prepare(plan, dir);
            std::vector<std::string> before = filesIn(dir);
            FakeHost host;
            const RunReport report = runAnalysis(plan, host);
            EXPECT_FALSE(report.completed);
            EXPECT_EQ(report.failure, c.failure);
            ASSERT_EQ(host.errors.size(), 1u);
            EXPECT_NE(host.errors[0].find(c.messageStart), std::string::npos) << host.errors[0];
            EXPECT_EQ(filesIn(dir), before);
            for (const char* suffix : kSuffixes) {
                const std::string path = dir.file(std::string("t") + suffix);
                if (fs::is_regular_file(path)) {
                    EXPECT_EQ(readFile(path), "earlier run") << suffix;
                }
            }
        }
    }
}

TEST(RunAnalysis, LinksAtResultNamesAreReplacedNeverFollowed) {
    ScratchDir dir;
    const std::string target = writeFile(dir.file("precious.txt"), "keep me");
    fs::create_symlink(target, dir.file("t_Output.csv"));
    fs::create_hard_link(target, dir.file("t_CodonFreq.csv"));
    fs::create_symlink(dir.file("created-through-link.txt"), dir.file("t_BaseFreq.csv"));
    FakeHost host;
    ASSERT_TRUE(runAnalysis(filePlan(dir), host).completed);
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_FALSE(fs::exists(dir.file("created-through-link.txt")));
    EXPECT_FALSE(fs::is_symlink(dir.file("t_Output.csv")));
    EXPECT_EQ(readFile(dir.file("t_Output.csv")), readFile(kFixtures + "expected_Output.csv"));
    EXPECT_EQ(readFile(dir.file("t_CodonFreq.csv")), readFile(kFixtures + "expected_CodonFreq.csv"));
}

TEST(RunAnalysis, UnopenedFileIsAnEmptySetOnlyWhenThePlanSaysSo) {
    ScratchDir dir;
    RunPlan plan = filePlan(dir);
    plan.reference = fileInput(dir.file("nowhere.fna"));
    plan.reference.unopenedIsEmpty = true;
    FakeHost host;
    EXPECT_TRUE(runAnalysis(plan, host).completed);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_NE(readFile(dir.file("t_CodonFreq.csv")).find("AAA,inf,"), std::string::npos);
}

TEST(RunAnalysis, VerboseListingOnOrOffGivesTheSameScoreFileAndProgressFollowsEveryStage) {
    ScratchDir dir;
    std::string files[2];
    for (const bool verbose : {false, true}) {
        RunPlan plan = filePlan(dir);
        plan.reference = fileInput(kExamples + "/ecoli_k12_ribosomal.fna");
        plan.query = fileInput(kExamples + "/ecoli_k12_cds.fna.gz");
        plan.writeVerbose = verbose;
        plan.writeMatrices = false;
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        ASSERT_TRUE(report.completed);
        EXPECT_EQ(report.recordsScored, 4140u);
        files[verbose] = readFile(dir.file("t_Output.csv"));

        std::vector<RunProgress::Stage> stages;
        for (const RunProgress& p : host.progress_) {
            if (stages.empty() || stages.back() != p.stage) stages.push_back(p.stage);
        }
        std::vector<RunProgress::Stage> expected{RunProgress::Stage::Reference, RunProgress::Stage::Query};
        if (verbose) expected.push_back(RunProgress::Stage::Verbose);
        EXPECT_EQ(stages, expected);
        const auto last = std::find_if(host.progress_.rbegin(), host.progress_.rend(),
                                       [](const RunProgress& p) { return p.stage == RunProgress::Stage::Query; });
        ASSERT_NE(last, host.progress_.rend());
        EXPECT_EQ(last->recordsDone, 4140u);
        EXPECT_EQ(last->bytesRead, last->bytesTotal);
        if (verbose) {
            EXPECT_EQ(host.progress_.back().rowsDone, host.progress_.back().rowsTotal);
            EXPECT_GT(host.progress_.back().rowsTotal, 0u);
        }
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(std::count(files[0].begin(), files[0].end(), '\n'), 4141);
}

// Records are scored on several threads a batch at a time: whatever the
// number of threads, every file and every figure of the report is the same,
// including the first record named in each warning and the record_N name of
// a record without one, when the records that raise them sit in later
// batches than the first.
TEST(RunAnalysis, ThreadCountChangesNothing) {
    // 30,000 records make several batches; the odd ones come late.
    const char* const kCodons[] = {"GCT", "GCA", "AAA", "CGT", "GGA", "NNN", "GCC", "TTT"};
    std::string query;
    for (int i = 0; i < 30000; ++i) {
        if (i == 21000) {
            query += ">\nATGGCTGCATAA\n";  // no name
        } else if (i == 22000) {
            query += ">prot_22000\nMEFILPQEFILPQEFILPQ\n";
        } else if (i == 23000) {
            query += ">gaps_23000\nATG--GCTXGCATAA\n";
        } else if (i == 24000) {
            query += ">stop_24000\nATGTAAGCATAA\n";
        } else if (i == 21500) {
            query += ">short_21500\nATGGCTGCATA\n";
        } else if (i == 25000 || i == 29999) {
            query += ">g100 again\nATGGCTGCATAA\n";  // named as a record of the first batch
        } else if (i == 27000) {
            query += ">empty_27000\n";
        } else {
            const std::string number = std::to_string(i);
            query.append(">g").append(number).append(" gene ").append(number).append("\nATG");
            for (int k = 0; k < 20 + i % 37; ++k) query += kCodons[static_cast<std::size_t>((i * 7 + k) % 8)];
            query += "TAA\n";
        }
    }
    ScratchDir dir;
    writeFile(dir.file("query.fna"), query);
    std::string firstFiles;
    RunReport first;
    for (const auto& [threads, name] : {std::pair{1u, "one"}, std::pair{2u, "two"}, std::pair{5u, "five"}}) {
        RunPlan plan = filePlan(dir);
        plan.query = fileInput(dir.file("query.fna"));
        plan.files = resultFilesFor(dir.prefix(), name);
        plan.writeVerbose = false;  // written from the records in file order, whatever the threads
        plan.writeCodonCounts = plan.writeCodonUsage = true;
        plan.threads = threads;
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        ASSERT_TRUE(report.completed) << threads;
        EXPECT_EQ(report.recordsScored, 30000u);
        std::string files;
        for (const std::string& path : plan.filesToWrite()) {
            if (path != plan.files.summary) files += readFile(path) + "\n--\n";
        }
        if (threads == 1) {
            firstFiles = files;
            first = report;
            EXPECT_NE(files.find("record_21001\t"), std::string::npos);
            ASSERT_EQ(report.warnings.size(), 7u);
            EXPECT_NE(report.warnings[0].find("the first prot_22000"), std::string::npos) << report.warnings[0];
            EXPECT_NE(report.warnings[1].find("the first gaps_23000"), std::string::npos) << report.warnings[1];
            EXPECT_NE(report.warnings[2].find("the first short_21500"), std::string::npos) << report.warnings[2];
            EXPECT_NE(report.warnings[3].find("the first stop_24000"), std::string::npos) << report.warnings[3];
            EXPECT_NE(report.warnings[4].find(": 1 record with no sequence (scored NA), the first empty_27000"),
                      std::string::npos)
                << report.warnings[4];
            EXPECT_NE(report.warnings[5].find(": 1 record with no name in the header"), std::string::npos)
                << report.warnings[5];
            EXPECT_TRUE(report.warnings[5].ends_with("the first record_21001")) << report.warnings[5];
            EXPECT_TRUE(report.warnings[6].ends_with(": 2 records with the name of an earlier record, the first g100"))
                << report.warnings[6];
            continue;
        }
        EXPECT_TRUE(files == firstFiles) << threads << " threads";
        EXPECT_EQ(report.warnings, first.warnings) << threads;
        EXPECT_EQ(report.query.letters, first.query.letters);
        EXPECT_EQ(report.query.droppedLetters, first.query.droppedLetters);
    }
}

std::vector<std::vector<std::string>> splitLines(const std::string& text, char separator);

// A record longer than a batch is read, tallied and scored in parts; its
// row and every figure are those of the record scored whole: the score file
// equals one written record by record from the whole sequences, as a
// reference record the tallies equal those of the sequence read whole, and
// the verbose listing, which needs the record whole, changes nothing.
TEST(RunAnalysis, RecordLongerThanABatchIsTheSameInParts) {
    // 3.3 million letters on lines of 61, with ambiguity codes whose
    // expansions hold stop codons (shares of 1/3) and a stop codon inside.
    std::string big;
    const char* const kCodons[] = {"GCT", "AAA", "TGA", "GAT", "BAA", "TRA", "GCN", "ATG", "DGA", "CGT", "TTT"};
    for (std::size_t k = 0; big.size() < 3'300'000; ++k) big += kCodons[(k * 7 + k / 13) % 11];
    big += "GC";  // two letters after the last whole codon
    std::string bigLines;
    for (std::size_t p = 0; p < big.size(); p += 61) bigLines += big.substr(p, 61) + "\n";
    // The record in parts is named as the record before it, and the last as
    // it: both are told of as named twice.
    const std::string query =
        ">big\nATGGCTGCAAAATAA\n>big chromosome\n" + bigLines + ">last\nATGCGTTAA\n>big\nATGCGTTAA\n";

    ScratchDir dir;
    writeFile(dir.file("query.fna"), query);
    writeFile(dir.file("reference.fna"), ">big\n" + bigLines + ">second\nATGGCTTAA\n");

    AnalysisModel model;
    ASSERT_TRUE(naive::readFastaFile(dir.file("reference.fna"), model.records).ok());
    naive::tallyReferenceSet(model);
    computeLogW(model);
    computeRcaWeights(model);
    model.records.clear();
    ASSERT_TRUE(naive::readFastaFile(dir.file("query.fna"), model.records).ok());
    ASSERT_EQ(model.records[1].sequence, big);
    {
        ResultWriter file;
        ASSERT_TRUE(file.open(dir.file("expected_Output.csv")));
        ScoreWriter scores(file);
        scores.writeHeader();
        for (const SequenceRecord& record : model.records) naive::addScoreRow(scores, model, record.sequence);
        ASSERT_TRUE(file.close());
        ASSERT_TRUE(file.publish());
    }
    const std::string expected = readFile(dir.file("expected_Output.csv"));

    for (const bool verbose : {false, true}) {
        RunPlan plan = filePlan(dir);
        plan.reference = fileInput(dir.file("reference.fna"));
        plan.query = fileInput(dir.file("query.fna"));
        plan.writeVerbose = verbose;
        plan.writeCodonCounts = plan.writeCodonUsage = true;
        plan.threads = 2;
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        ASSERT_TRUE(report.completed) << verbose;
        // Its codons, ambiguous ones spread, are those of the whole sequence.
        std::string countRows = codonCountsHeader();
        SpreadCodonCounts usage;
        for (const SequenceRecord& record : model.records) {
            CodonCounts plain;
            countCodons(record.sequence, plain);
            SpreadCodonCounts counts;
            counts.addPlain(plain.plain);
            counts.addAmbiguous(record.sequence);
            appendCodonCountsRow(countRows, geneName(record.name, 0), counts);
            usage.add(counts);
        }
        EXPECT_EQ(readFile(plan.files.codonCounts), countRows);
        const CodonUsageCounts expectedUsage{usage.counts(), 4, usage.talliedCodonCount(kExcludedCodonMask)};
        EXPECT_EQ(readFile(plan.files.codonUsage), codonUsageTableText(expectedUsage, standardGeneticCode()));
        EXPECT_EQ(report.referenceRecords, 2u);
        EXPECT_EQ(report.referenceGenes, (std::vector<std::string>{"big", "second"}));
        EXPECT_EQ(report.recordsScored, 4u);
        EXPECT_EQ(report.query.letters, big.size() + 33);
        EXPECT_EQ(report.query.sameName.records, 2u);
        EXPECT_EQ(report.query.sameName.first, "big");
        EXPECT_EQ(readFile(plan.files.scores), expected) << verbose;
        const auto genes = splitLines(readFile(plan.files.genes), '\t');
        ASSERT_EQ(genes.size(), 5u);
        EXPECT_EQ(genes[2][0], "big");
        EXPECT_EQ(genes[2][1], "chromosome");
        EXPECT_EQ(genes[2][2], std::to_string(big.size()));
        const GeneComposition whole = naive::geneComposition(big);
        EXPECT_EQ(genes[2][3], std::to_string(whole.codons));
        EXPECT_EQ(genes[2][4], std::to_string(whole.ambiguousCodons));
        bool bigHasInternalStops = false;
        for (const std::string& warning : report.warnings) {
            if (warning.find("stop codon before the last codon, the first big") != std::string::npos) {
                bigHasInternalStops = true;
            }
        }
        EXPECT_TRUE(bigHasInternalStops);
    }
}

// CAI weights that leave out codons the RCA scores: a record longer than a
// batch, scored in parts, gets the CAI of its whole sequence with those
// codons left out, and the RCA of the reference; a run without a reference
// set writes no RCA.
TEST(RunAnalysis, GivenWeightsScoreALongRecordAsAWhole) {
    std::string big;
    const char* const kCodons[] = {"GCT", "AAA", "AGG", "GAT", "RAA", "CTA", "GCN", "ATG", "AGR", "CGT", "TTT"};
    for (std::size_t k = 0; big.size() < 3'300'000; ++k) big += kCodons[(k * 7 + k / 13) % 11];
    std::string bigLines;
    for (std::size_t p = 0; p < big.size(); p += 61) bigLines += big.substr(p, 61) + "\n";
    ScratchDir dir;
    writeFile(dir.file("query.fna"), ">first\nAGGCTAGCT\n>big\n" + bigLines + ">last\nAAAAGG\n");

    CaiWeights weights;
    weights.label = "w";
    for (CodonIndex i = 0; i < kCodonCount; ++i) {
        weights.w[static_cast<std::size_t>(i)] = 0.05 + i / 80.0;
        weights.listed |= std::uint64_t{1} << i;
    }
    const std::uint64_t leftOut = (std::uint64_t{1} << codonToIndex("AGG")) | (std::uint64_t{1} << codonToIndex("CTA"));
    weights.listed &= ~leftOut;
    AnalysisModel given;
    for (CodonIndex i = 0; i < kCodonCount; ++i) given.logW[i] = std::log(weights.w[static_cast<std::size_t>(i)]);
    const CodonScorer cai(given.logW, given.logW, standardGeneticCode(), leftOut);

    RunPlan alone = filePlan(dir);
    alone.query = fileInput(dir.file("query.fna"));
    alone.referenceChoice.source = ReferenceSource::None;
    alone.caiWeights = weights;
    alone.threads = 2;
    RunPlan referenceOnly = alone;
    referenceOnly.referenceChoice.source = ReferenceSource::File;
    referenceOnly.caiWeights.reset();
    referenceOnly.files = resultFilesFor(dir.prefix(), "r");
    RunPlan both = alone;
    both.referenceChoice.source = ReferenceSource::File;
    both.files = resultFilesFor(dir.prefix(), "b");
    for (const RunPlan* plan : {&alone, &referenceOnly, &both}) {
        FakeHost host;
        ASSERT_TRUE(runAnalysis(*plan, host).completed) << plan->files.name;
    }
    const auto aloneRows = splitLines(readFile(alone.files.scores), ',');
    const auto referenceRows = splitLines(readFile(referenceOnly.files.scores), ',');
    const auto bothRows = splitLines(readFile(both.files.scores), ',');
    const std::string sequences[] = {"AGGCTAGCT", big, "AAAAGG"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string expected = printed(cai.score(sequences[i]).cai);
        EXPECT_EQ(aloneRows[i + 1][1], expected) << i;
        EXPECT_EQ(aloneRows[i + 1][2], "") << i;
        EXPECT_EQ(bothRows[i + 1][1], expected) << i;
        EXPECT_EQ(bothRows[i + 1][2], referenceRows[i + 1][2]) << i;
    }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

std::vector<std::vector<std::string>> splitLines(const std::string& text, char separator) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1) {
            fields.push_back(line.substr(from, at - from));
        }
        fields.push_back(line.substr(from));
        rows.push_back(std::move(fields));
        start = end + 1;
    }
    return rows;
}

// The gene table names every query record by its FASTA name, in file order,
// with the same scores as the score file, and the same number of fields on
// every line.
TEST(GeneTable, NamesEveryGeneAndAgreesWithTheScoreFile) {
    ScratchDir dir;
    RunPlan plan = filePlan(dir);
    plan.reference = fileInput(kExamples + "/ecoli_k12_ribosomal.fna");
    plan.query = fileInput(kExamples + "/ecoli_k12_cds.fna.gz");
    plan.writeVerbose = false;
    FakeHost host;
    ASSERT_TRUE(runAnalysis(plan, host).completed);

    const auto genes = splitLines(readFile(plan.files.genes), '\t');
    const auto scores = splitLines(readFile(plan.files.scores), ',');
    RecordList records;
    ASSERT_TRUE(naive::readFastaFile(kExamples + "/ecoli_k12_cds.fna.gz", records).ok());
    ASSERT_EQ(genes.size(), records.size() + 1);
    ASSERT_EQ(scores.size(), records.size() + 1);
    EXPECT_EQ(genes[0], (std::vector<std::string>{"gene", "description", "length", "codons", "ambiguous_codons",
                                                  "dropped_letters", "gc", "gc3s", "enc", "cai", "rca", "locus_tag",
                                                  "symbol", "product", "reference"}));
    // The reference file's genes are the query's ribosomal and elongation
    // factor genes: each is flagged by its sequence, and no other gene is.
    RecordList reference;
    ASSERT_TRUE(naive::readFastaFile(kExamples + "/ecoli_k12_ribosomal.fna", reference).ok());
    std::set<std::string> referenceSequences;
    for (const SequenceRecord& record : reference) referenceSequences.insert(record.sequence);
    std::size_t flagged = 0;
    for (std::size_t i = 1; i < genes.size(); ++i) {
        const std::string& name = records[i - 1].name;
        ASSERT_EQ(genes[i].size(), 15u) << i;
        EXPECT_EQ(genes[i][0], name.substr(0, name.find(' '))) << i;
        EXPECT_EQ(genes[i][2], std::to_string(records[i - 1].sequence.size())) << i;
        EXPECT_EQ(genes[i][9], scores[i][1]) << i;
        EXPECT_EQ(genes[i][10], scores[i][2]) << i;
        // The example's headers name no locus tag: "b0001 thrL thr operon leader peptide".
        EXPECT_EQ(genes[i][11], "") << i;
        const bool inReference = referenceSequences.contains(records[i - 1].sequence);
        EXPECT_EQ(genes[i][14], inReference ? "1" : "0") << i;
        flagged += inReference ? 1 : 0;
    }
    EXPECT_EQ(flagged, reference.size());
    EXPECT_EQ(genes[1][12], "thrL");
    EXPECT_EQ(genes[1][13], "thr operon leader peptide");
}

// A front end that gathers figures over the genes hears of every gene, in
// file order, with the values of its row; a run without the score file
// writes the others all the same.
TEST(GeneTable, ObserverHearsEveryRowAndTheScoreFileCanBeLeftOut) {
    ScratchDir dir;
    RunPlan plan = filePlan(dir);
    plan.reference = fileInput(kExamples + "/ecoli_k12_ribosomal.fna");
    plan.query = fileInput(kExamples + "/ecoli_k12_ribosomal.fna");
    plan.writeVerbose = false;
    plan.writeMatrices = false;
    plan.writeScores = false;
    std::vector<std::vector<std::string>> heard;
    const auto shown = [](double value) { return std::isfinite(value) ? printed(value) : std::string("NA"); };
    FakeHost host;
    host.onGene = [&](const ScoredGene& gene) {
        heard.push_back({std::string(gene.name), shown(gene.composition.gc3s), shown(gene.composition.enc),
                         shown(gene.scores.cai), shown(gene.scores.rca)});
    };
    const RunReport report = runAnalysis(plan, host);
    ASSERT_TRUE(report.completed);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"t_Genes.tsv", "t_Summary.json"}));
    EXPECT_EQ(report.filesWritten, plan.filesToWrite());
    const auto genes = splitLines(readFile(plan.files.genes), '\t');
    ASSERT_EQ(heard.size() + 1, genes.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i], (std::vector<std::string>{genes[i + 1][0], genes[i + 1][7], genes[i + 1][8],
                                                      genes[i + 1][9], genes[i + 1][10]}))
            << i;
    }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// ---- Reference sets chosen from the query set, and codon usage tables ----

const std::string kGenome = kExamples + "/ecoli_k12_cds.fna.gz";
const std::string kRibosomal = kExamples + "/ecoli_k12_ribosomal.fna";

// The first word of each record's header in `path`, in file order.
std::vector<std::string> recordNames(const std::string& path) {
    RecordList records;
    EXPECT_TRUE(naive::readFastaFile(path, records).ok());
    std::vector<std::string> names;
    for (const SequenceRecord& record : records) names.push_back(record.name.substr(0, record.name.find(' ')));
    return names;
}

// The genome's records named in `names`, in the genome's order, as a FASTA
// file: the reference file that a chosen set stands for.
std::string referenceFileOf(const std::vector<std::string>& names, const std::string& path) {
    RecordList genome;
    EXPECT_TRUE(naive::readFastaFile(kGenome, genome).ok());
    std::string fasta;
    for (const SequenceRecord& record : genome) {
        if (std::find(names.begin(), names.end(), record.name.substr(0, record.name.find(' '))) != names.end()) {
            fasta += '>' + record.name + '\n' + record.sequence + '\n';
        }
    }
    return writeFile(path, fasta);
}

// Runs `plan` again, named "file", with the reference genes its run chose
// given as a reference file of sequences.
bool runWithChosenGenesAsFile(const RunPlan& plan, const RunReport& report, const ScratchDir& dir, FakeHost& host) {
    RunPlan byFile = plan;
    byFile.referenceChoice = {};
    byFile.reference = fileInput(referenceFileOf(report.referenceGenes, dir.file("chosen.fna")));
    byFile.files = resultFilesFor(dir.prefix(), "file");
    return runAnalysis(byFile, host).completed;
}

RunPlan genomePlan(const ScratchDir& dir, const std::string& name, ReferenceSource source) {
    RunPlan plan;
    plan.referenceChoice.source = source;
    plan.query = fileInput(kGenome);
    plan.files = resultFilesFor(dir.prefix(), name);
    plan.writeVerbose = false;
    plan.requireUsableSets = true;
    return plan;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The bundled reference set is the 54 ribosomal proteins and the 4
// elongation-factor genes of E. coli K-12, chosen by hand. From the headers
// the run takes the same genes, plus ykgM (b0296, "50S ribosomal protein L31
// type B"), which the hand-made set leaves out; without the elongation
// factors, the 4 are left out too. The tables are those of the chosen genes
// as a reference file, in the genome's order; the query is scored alike
// whether it is read again (a file) or kept from the first read (a
// descriptor).
TEST(ReferenceFromQuery, AnnotationTakesTheRibosomalProteinsAndOptionallyTheElongationFactors) {
    const std::vector<std::string> bundled = recordNames(kRibosomal);
    ASSERT_EQ(bundled.size(), 58u);
    const std::vector<std::string> elongationFactors = {"b0170", "b3339", "b3340", "b3980"};  // tsf tufA fusA tufB
    std::vector<std::string> ribosomalProteins;
    for (const std::string& name : bundled) {
        if (std::find(elongationFactors.begin(), elongationFactors.end(), name) == elongationFactors.end()) {
            ribosomalProteins.push_back(name);
        }
    }
    ASSERT_EQ(ribosomalProteins.size(), 54u);
    const std::vector<std::string> genome = recordNames(kGenome);

    for (const bool withFactors : {false, true}) {
        SCOPED_TRACE(withFactors ? "with elongation factors" : "ribosomal proteins alone");
        ScratchDir dir;
        RunPlan plan = genomePlan(dir, "auto", ReferenceSource::Annotation);
        plan.referenceChoice.elongationFactors = withFactors;
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        ASSERT_TRUE(report.completed) << (host.errors.empty() ? "" : host.errors[0]);
        EXPECT_EQ(report.referenceSource, ReferenceSource::Annotation);
        std::vector<std::string> expected = withFactors ? bundled : ribosomalProteins;
        expected.push_back("b0296");
        EXPECT_EQ(sorted(report.referenceGenes), sorted(expected));
        std::vector<std::ptrdiff_t> positions;  // in the genome: file order
        for (const std::string& name : report.referenceGenes) {
            positions.push_back(std::find(genome.begin(), genome.end(), name) - genome.begin());
        }
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(report.referenceRecords, expected.size());
        EXPECT_EQ(report.reference.records, expected.size());
        EXPECT_EQ(report.recordsScored, 4140u);

        ASSERT_TRUE(runWithChosenGenesAsFile(plan, report, dir, host));

        RunPlan kept = plan;
        const int fd = ::open(kGenome.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        kept.query.path.clear();
        kept.query.descriptor = fd;
        kept.files = resultFilesFor(dir.prefix(), "kept");
        const RunReport keptReport = runAnalysis(kept, host);
        ::close(fd);
        ASSERT_TRUE(keptReport.completed);
        EXPECT_EQ(keptReport.referenceGenes, report.referenceGenes);
        for (const std::string suffix : {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv", "_Genes.tsv"}) {
            const std::string chosen = readFile(dir.file("auto" + suffix));
            EXPECT_EQ(readFile(dir.file("file" + suffix)), chosen) << suffix;
            EXPECT_EQ(readFile(dir.file("kept" + suffix)), chosen) << suffix;
        }
    }
}

// The annotation reads a query file twice: once to choose the reference
// set, once to score it. A file replaced or changed between the two reads
// would give a reference from one file and scores from another: the run
// fails instead, and writes nothing.
TEST(ReferenceFromQuery, AQueryChangedBetweenItsTwoReadsFailsTheRun) {
    // Changes the query at the first progress report of the first read.
    class ChangingHost final : public RunHost {
    public:
        explicit ChangingHost(std::function<void()> change) : change_(std::move(change)) {}
        void reportError(const std::string& message) override { errors.push_back(message); }
        void reportProgress(const RunProgress& progress) override {
            if (progress.stage == RunProgress::Stage::Reference && change_) std::exchange(change_, {})();
        }
        std::vector<std::string> errors;

    private:
        std::function<void()> change_;
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& query, const ScratchDir& dir)> change;
    };
    const Case cases[] = {
        {"replaced", [](const std::string& query, const ScratchDir& dir) {
             fs::rename(writeFile(dir.file("other.fna"), readFile(kRibosomal)), query);
         }},
        {"changed in place", [](const std::string& query, const ScratchDir&) {
             fs::last_write_time(query, fs::last_write_time(query) + std::chrono::hours(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string query = writeFile(dir.file("query.fna.gz"), readFile(kGenome));
        RunPlan plan = genomePlan(dir, "t", ReferenceSource::Annotation);
        plan.query = fileInput(query);
        ChangingHost host([&] { c.change(query, dir); });
        const RunReport report = runAnalysis(plan, host);
        EXPECT_FALSE(report.completed);
        EXPECT_EQ(report.failure, RunFailure::InputFailed);
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0], query + ": the file changed while it was read (it is read twice: once to choose the "
                                          "reference set, once to score it); run again once it is complete");
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"query.fna.gz"});
    }
}

// Too few annotated genes for a reference set: the run fails before writing
// anything, with a message that names the query and what was looked for.
TEST(ReferenceFromQuery, TooFewAnnotatedGenesFailNamingTheQueryAndThePatterns) {
    ScratchDir dir;
    RunPlan plan = genomePlan(dir, "t", ReferenceSource::Annotation);
    plan.query = fileInput(kRibosomal);
    RecordList ribosomal;  // the ribosomal proteins of the bundled set, without its elongation factors
    ASSERT_TRUE(naive::readFastaFile(kRibosomal, ribosomal).ok());
    std::erase_if(ribosomal, [](const SequenceRecord& r) { return r.name.find("ribosomal") == std::string::npos; });
    ASSERT_EQ(ribosomal.size(), 54u);
    std::string fasta;
    for (std::size_t i = 0; i < 19; ++i) fasta += '>' + ribosomal[i].name + '\n' + ribosomal[i].sequence + '\n';
    const std::string nineteen = writeFile(dir.file("nineteen.fna"), fasta);
    const std::string none = kFixtures + "small_query.fna";
    for (const std::string& query : {nineteen, none}) {
        SCOPED_TRACE(query);
        plan.query = fileInput(query);
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        EXPECT_FALSE(report.completed);
        EXPECT_EQ(report.failure, RunFailure::InputEmpty);
        ASSERT_EQ(host.errors.size(), 1u);
        const std::string& message = host.errors[0];
        EXPECT_EQ(message.rfind(query + ": ", 0), 0u) << message;
        EXPECT_NE(message.find("fewer than the 20"), std::string::npos) << message;
        EXPECT_NE(message.find("\"50S ribosomal protein L2\""), std::string::npos) << message;
        EXPECT_NE(message.find("rpl*, rps* and rpm*"), std::string::npos) << message;
        EXPECT_EQ(message.find("elongation factor"), std::string::npos) << message;
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"nineteen.fna"});
    }
    // Twenty are enough.
    fasta += '>' + ribosomal[19].name + '\n' + ribosomal[19].sequence + '\n';
    plan.query = fileInput(writeFile(dir.file("twenty.fna"), fasta));
    FakeHost host;
    EXPECT_EQ(runAnalysis(plan, host).referenceGenes.size(), 20u);
}

// The iteration runs its rounds under the plan's options and reports them;
// its final set is tallied as a reference file of those genes would be.
TEST(ReferenceFromQuery, IterationEndsReportsItsRoundsAndTalliesItsFinalSet) {
    struct Case {
        double fraction;
        int maxRounds;
        std::size_t genes;
        int rounds;
        bool converged;
    };
    const Case cases[] = {
        {0.01, 20, 42, 5, true},   // ceil(1% of 4140)
        {0.001, 20, 20, 5, true},  // the minimum of 20 genes
        {0.01, 2, 42, 2, false},   // stopped before it settles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        SCOPED_TRACE(c.maxRounds);
        ScratchDir dir;
        RunPlan plan = genomePlan(dir, "auto", ReferenceSource::Iterative);
        plan.referenceChoice.iterativeFraction = c.fraction;
        plan.referenceChoice.iterativeMaxRounds = c.maxRounds;
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        ASSERT_TRUE(report.completed) << (host.errors.empty() ? "" : host.errors[0]);
        EXPECT_EQ(report.referenceSource, ReferenceSource::Iterative);
        EXPECT_EQ(report.referenceGenes.size(), c.genes);
        EXPECT_EQ(report.referenceRounds, c.rounds);
        EXPECT_EQ(report.referenceConverged, c.converged);
        EXPECT_EQ(report.recordsScored, 4140u);

        ASSERT_TRUE(runWithChosenGenesAsFile(plan, report, dir, host));
        for (const char* suffix : {"_CodonFreq.csv", "_Output.csv"}) {
            EXPECT_EQ(readFile(dir.file(std::string("file") + suffix)), readFile(dir.file(std::string("auto") + suffix)))
                << suffix;
        }
    }
}

// A codon usage table written by cusp from the bundled reference set gives
// the result files of the set itself, byte for byte, whatever the table is
// called and wherever it comes from; a broken one is refused with its line.
TEST(ReferenceFromTable, CuspTableGivesTheFilesOfItsSequences) {
    ScratchDir dir;
    RunPlan sequences = filePlan(dir);
    sequences.reference = fileInput(kRibosomal);
    sequences.files = resultFilesFor(dir.prefix(), "sequences");
    sequences.writeVerbose = true;
    FakeHost host;
    ASSERT_TRUE(runAnalysis(sequences, host).completed);

    const std::string table = readFile(kFixtures + "ecoli_ribosomal.cut");
    struct Case {
        const char* what;
        std::string path;
        bool byName;  // told it is a table
        bool descriptor;
    };
    const Case cases[] = {
        {"told", kFixtures + "ecoli_ribosomal.cut", true, false},
        {"known by its first lines", writeFile(dir.file("table.txt"), table), false, false},
        {"gzip", writeFile(dir.file("table.gz"), testing::gzipped(table)), false, false},
        {"from a descriptor", kFixtures + "ecoli_ribosomal.cut", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunPlan plan = sequences;
        plan.reference = fileInput(c.path);
        plan.reference.format.reset();
        plan.reference.codonUsageTable = c.byName;
        int fd = -1;
        if (c.descriptor) {
            fd = ::open(c.path.c_str(), O_RDONLY);
            plan.reference.path.clear();
            plan.reference.descriptor = fd;
        }
        plan.files = resultFilesFor(dir.prefix(), "table");
        const RunReport report = runAnalysis(plan, host);
        if (fd >= 0) ::close(fd);
        ASSERT_TRUE(report.completed) << (host.errors.empty() ? "" : host.errors.back());
        EXPECT_TRUE(report.referenceFromTable);
        EXPECT_EQ(report.reference.codons, 8961u);
        EXPECT_EQ(report.reference.records, 0u);
        EXPECT_TRUE(report.referenceGenes.empty());
        for (const char* suffix : {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv", "_VerboseOutput.csv", "_Genes.tsv"}) {
            EXPECT_EQ(readFile(dir.file(std::string("table") + suffix)),
                      readFile(dir.file(std::string("sequences") + suffix)))
                << suffix;
        }
    }

    RunPlan broken = sequences;
    std::string cut = table;
    cut.replace(cut.find("GCC    A"), 8, "GCC    A 0.1");
    broken.reference = fileInput(writeFile(dir.file("broken.cut"), cut));
    broken.reference.codonUsageTable = true;
    broken.files = resultFilesFor(dir.prefix(), "broken");
    FakeHost brokenHost;
    const RunReport report = runAnalysis(broken, brokenHost);
    EXPECT_FALSE(report.completed);
    EXPECT_EQ(report.failure, RunFailure::InputRefused);
    ASSERT_EQ(brokenHost.errors.size(), 1u);
    EXPECT_EQ(brokenHost.errors[0].rfind(dir.file("broken.cut") + ", line 10: a codon row has five columns", 0), 0u)
        << brokenHost.errors[0];
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// ---- Codon usage tables and codon counts ----

// The reference genes with ambiguity codes here and there, among them
// codons that may be a stop, ATG or TGG (NNN, TRA, ATN), which the codon
// count takes once.
std::string ambiguousReference(const std::string& codes) {
    RecordList genes;
    EXPECT_TRUE(naive::readFastaFile(kRibosomal, genes).ok());
    std::string fasta;
    std::size_t k = 0;
    for (SequenceRecord& gene : genes) {
        for (char& letter : gene.sequence) {
            if (++k % 37 == 0) letter = codes[(k / 37) % codes.size()];
        }
        fasta += '>' + gene.name + '\n' + gene.sequence + (fasta.empty() ? "NNNTRAATN" : "") + '\n';
    }
    return fasta;
}

// The reference set's codon usage table, given back as the reference,
// gives the same reference tallies, so the same result files byte for byte,
// under each rule for codons absent from the reference: for a reference file
// with ambiguity codes, and for the genes chosen by the annotation. Written
// again from the table, the table is the same.
TEST(CodonUsageTables, ReferenceUsageReadBackGivesTheSameResults) {
    ScratchDir dir;
    const std::string withCodes = writeFile(dir.file("codes.fna"), ambiguousReference("RYSWKMN"));
    const std::string withThirds = writeFile(dir.file("thirds.fna"), ambiguousReference("BDHVN"));
    for (const AbsentCodonRule rule : kAbsentCodonRules) {
        for (const char* source : {"codes", "thirds", "annotation"}) {
            SCOPED_TRACE(std::string(source) + ", " + std::string(absentCodonRuleName(rule)));
            RunPlan first = filePlan(dir);
            first.query = fileInput(kGenome);
            first.absentCodons = rule;
            first.writeCodonUsage = true;
            first.writeVerbose = false;
            if (std::string_view(source) == "annotation") {
                first.referenceChoice.source = ReferenceSource::Annotation;
            } else {
                first.reference = fileInput(std::string_view(source) == "codes" ? withCodes : withThirds);
            }
            first.files = resultFilesFor(dir.prefix(), "first");
            RunPlan again = first;
            again.referenceChoice = {};
            again.reference = fileInput(first.files.referenceUsage);
            again.reference.format.reset();
            again.reference.codonUsageTable = true;
            again.files = resultFilesFor(dir.prefix(), "again");
            FakeHost host;
            const RunReport firstReport = runAnalysis(first, host);
            ASSERT_TRUE(firstReport.completed);
            const RunReport againReport = runAnalysis(again, host);
            ASSERT_TRUE(againReport.completed) << (host.errors.empty() ? "" : host.errors.back());
            EXPECT_EQ(againReport.referenceCodonCount, firstReport.referenceCodonCount);
            EXPECT_EQ(againReport.absentCodons, firstReport.absentCodons);
            for (const char* suffix : {"_CodonFreq.csv", "_BaseFreq.csv", "_Output.csv", "_ReferenceUsage.cut",
                                       "_CodonUsage.cut"}) {
                EXPECT_EQ(readFile(dir.file(std::string("again") + suffix)),
                          readFile(dir.file(std::string("first") + suffix)))
                    << suffix;
            }
            // A table holds no sequence: the gene table's reference column
            // alone may differ (no query gene is known as one of its genes).
            const auto withoutReference = [](const std::string& table) {
                std::string out;
                for (std::size_t at = 0; at < table.size();) {
                    const std::size_t end = table.find('\n', at);
                    const std::string_view line = std::string_view(table).substr(at, end - at);
                    out.append(line.substr(0, line.rfind('\t'))).append("\n");
                    at = end == std::string::npos ? table.size() : end + 1;
                }
                return out;
            };
            EXPECT_EQ(withoutReference(readFile(dir.file("again_Genes.tsv"))),
                      withoutReference(readFile(dir.file("first_Genes.tsv"))));
        }
    }
}

// The "#Codons counted" line counts under the genetic code it names: a run
// under a code that leaves out other codons takes the count from the rows;
// a count that cannot be that of the rows refuses the table.
TEST(CodonUsageTables, TheCodonsCountedLineGoesWithItsGeneticCode) {
    ScratchDir dir;
    RunPlan first = filePlan(dir);
    first.reference = fileInput(writeFile(dir.file("codes.fna"), ambiguousReference("N")));
    first.writeCodonUsage = true;
    first.files = resultFilesFor(dir.prefix(), "first");
    FakeHost host;
    const RunReport firstReport = runAnalysis(first, host);
    ASSERT_TRUE(firstReport.completed);
    const std::string table = readFile(first.files.referenceUsage);
    const std::string line = std::string(kCodonsCountedLine) + std::to_string(firstReport.referenceCodonCount) +
                             " (genetic code 1)\n";
    ASSERT_NE(table.find(line), std::string::npos) << table;

    RunPlan under = first;
    under.reference = fileInput(first.files.referenceUsage);
    under.reference.codonUsageTable = true;
    under.files = resultFilesFor(dir.prefix(), "under");
    const CodonUsageTable read = parseCodonUsageTable(table, "t.cut");
    for (const int id : {11, 2}) {
        under.geneticCode = id;
        const RunReport report = runAnalysis(under, host);
        ASSERT_TRUE(report.completed);
        const std::int64_t fromRows = codonCountOfCounts(read.counts, geneticCode(id)->excludedCodonMask());
        EXPECT_EQ(report.referenceCodonCount, id == 11 ? firstReport.referenceCodonCount : fromRows) << id;
        EXPECT_NE(fromRows, firstReport.referenceCodonCount);
    }

    under.geneticCode = 1;
    for (const std::int64_t wrong : {std::int64_t{5}, firstReport.referenceCodonCount + 1000}) {
        std::string changed = table;
        changed.replace(changed.find(line), line.size(),
                        std::string(kCodonsCountedLine) + std::to_string(wrong) + " (genetic code 1)\n");
        under.reference = fileInput(writeFile(dir.file("changed.cut"), changed));
        under.reference.codonUsageTable = true;
        FakeHost refused;
        const RunReport report = runAnalysis(under, refused);
        EXPECT_EQ(report.failure, RunFailure::InputRefused);
        ASSERT_EQ(refused.errors.size(), 1u);
        EXPECT_EQ(refused.errors[0].rfind(dir.file("changed.cut") + ", line 7: the codons counted, " +
                                              std::to_string(wrong) + ", do not fit the rows",
                                          0),
                  0u)
            << refused.errors[0];
    }
}

// The tables join the run's files, in the order the plan lists them; CAI
// weights given alone leave no reference set and so no reference table.
TEST(CodonUsageTables, TheTablesJoinTheRunsFiles) {
    CaiWeights weights;
    weights.label = "w";
    for (CodonIndex i = 0; i < kCodonCount; ++i) {
        weights.w[static_cast<std::size_t>(i)] = 0.5;
        weights.listed |= std::uint64_t{1} << i;
    }
    const struct {
        bool usage;
        bool counts;
        bool weightsAlone;
        std::vector<std::string> files;
    } cases[] = {
        {true, false, false, {"t_CodonUsage.cut", "t_Output.csv", "t_ReferenceUsage.cut"}},
        {false, true, false, {"t_CodonCounts.tsv", "t_Output.csv"}},
        {true, true, true, {"t_CodonCounts.tsv", "t_CodonUsage.cut", "t_Output.csv"}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        RunPlan plan = filePlan(dir);
        plan.writeMatrices = plan.writeVerbose = plan.writeGenes = plan.writeSummary = false;
        plan.writeCodonUsage = c.usage;
        plan.writeCodonCounts = c.counts;
        if (c.weightsAlone) {
            plan.referenceChoice.source = ReferenceSource::None;
            plan.caiWeights = weights;
        }
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        ASSERT_TRUE(report.completed);
        EXPECT_EQ(filesIn(dir), c.files);
        EXPECT_EQ(report.filesWritten, plan.filesToWrite());
    }
}

// The growth statistics of a run are those of the plain reading of the rules
// over its records, with a gene too long for one batch of the stream (read
// and counted in parts) among them, in a single run and on several threads.
TEST(RunAnalysis, GrowthStatisticsAsThePlainReadingOfTheRulesWithAGeneInParts) {
    ScratchDir dir;
    RecordList genes;
    ASSERT_TRUE(naive::readFastaFile(kExamples + "/ecoli_k12_cds.fna.gz", genes).ok());
    std::string giant = "ATG";
    std::uint32_t state = 12345;
    while (giant.size() < (3u << 20)) {
        state = state * 1103515245u + 12345u;
        giant += "ACGT"[(state >> 16) & 3u];
    }
    giant.resize(giant.size() / 3 * 3);
    genes.insert(genes.begin() + 2000, {"giant hypothetical protein", giant});
    std::string fasta;
    naive::NamedSequences named;
    std::vector<bool> highlyExpressed;
    for (const SequenceRecord& gene : genes) {
        fasta.append(">").append(gene.name).append("\n").append(gene.sequence).append("\n");
        named.emplace_back(gene.name, gene.sequence);
        highlyExpressed.push_back(isHighlyExpressed(gene.name, GrowthGenes::Strict));
    }
    const std::string query = writeFile(dir.file("genes.fna"), fasta);
    const GrowthStatistics plain = naive::growthStatistics(named, highlyExpressed);
    ASSERT_EQ(plain.genesHighlyExpressed, 44u);
    std::string first;
    for (const unsigned threads : {1u, 4u}) {
        RunPlan plan = filePlan(dir);
        plan.reference = fileInput(kExamples + "/ecoli_k12_ribosomal.fna");
        plan.query = fileInput(query);
        plan.threads = threads;
        plan.writeScores = plan.writeMatrices = plan.writeVerbose = plan.writeGenes = plan.writeSummary = false;
        FakeHost host;
        const RunReport report = runAnalysis(plan, host);
        ASSERT_TRUE(report.completed);
        const GrowthStatistics& got = report.growth.statistics;
        EXPECT_EQ(got.genesCounted, plain.genesCounted);
        EXPECT_EQ(got.genesFiltered, plain.genesFiltered);
        EXPECT_EQ(got.genesHighlyExpressed, plain.genesHighlyExpressed);
        EXPECT_NEAR(got.cubHe, plain.cubHe, 1e-12);
        EXPECT_NEAR(got.consistencyHe, plain.consistencyHe, 1e-12);
        EXPECT_NEAR(got.cpb, plain.cpb, 1e-12);
        EXPECT_TRUE(report.growth.predicted);
        std::string bits = printed(got.cubHe);
        bits.append(printed(got.consistencyHe)).append(printed(got.cpb)).append(printed(report.growth.prediction.doublingTime));
        if (first.empty()) first = bits;
        EXPECT_EQ(bits, first) << threads << " threads";
    }
}

}  // namespace
}  // namespace quorvane
