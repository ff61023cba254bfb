// quorvane: the command-line front end. Reads a reference set of highly
// expressed genes and a query set, and writes the codon tables and the CAI
// and RCA of every query gene.

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "cli/input_format.h"
#include "run/result_files.h"
#include "run/run_analysis.h"

namespace {

using quorvane::SequenceFormat;

constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;

class CommandLineHost final : public quorvane::RunHost {
public:
    explicit CommandLineHost(bool showProgress) : showProgress_(showProgress) {}

    void reportError(const std::string& message) override {
        clearProgress();
        std::cerr << "quorvane: error: " << message << '\n';
    }
    void reportFileError(const std::string& message, const std::string& path, const std::string& reason) override {
        reportError(message + ": " + path + (reason.empty() ? std::string() : ": " + reason));
    }
    void showResults() override { clearProgress(); }
    void refreshInputs() override {}

    void reportProgress(const quorvane::RunProgress& progress) override {
        if (!showProgress_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown_ < std::chrono::milliseconds(200)) return;
        lastShown_ = now;
        const char* what = progress.stage == quorvane::RunProgress::Stage::Reference ? "reference set" : "query set";
        std::string line = std::string("\rreading ") + what + ": " + std::to_string(progress.bytesRead >> 20) + " MB";
        if (progress.bytesTotal > 0) {
            line += " (" + std::to_string(progress.bytesRead * 100 / progress.bytesTotal) + "%)";
        }
        if (progress.stage != quorvane::RunProgress::Stage::Reference) {
            line += ", " + std::to_string(progress.recordsDone) + " genes";
        }
        std::fputs(line.c_str(), stderr);
        std::fputs("\x1b[K", stderr);
        shown_ = true;
    }

private:
    void clearProgress() {
        if (shown_) std::fputs("\r\x1b[K", stderr);
        shown_ = false;
    }

    bool showProgress_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastShown_{};
};

struct Options {
    std::string reference;
    std::string query;
    std::string outputDir;
    std::string name = "RCA_CAI";
    bool noMatrices = false;
    bool noVerbose = false;
    bool quiet = false;
    std::optional<SequenceFormat> referenceFormat;
    std::optional<SequenceFormat> queryFormat;
};

int usageError(const std::string& message) {
    std::cerr << "quorvane: error: " << message << '\n';
    return kExitUsage;
}

// Fills one side of the run inputs; returns an error message, or "" when
// the side is usable.
std::string prepareSide(const std::string& path, std::optional<SequenceFormat> format, const char* option,
                        std::string& fileField, quorvane::InputOverride& override) {
    if (path == "-") {
        override.descriptor = STDIN_FILENO;
        override.label = "standard input";
        override.format = format;
        return {};
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return path + ": no such file";
    if (std::filesystem::is_directory(status)) return path + ": is a folder, not a sequence file";
    if (::access(path.c_str(), R_OK) != 0) return path + ": cannot be read (permission denied)";
    if (!format) format = quorvane::formatForFileName(path);
    if (!format) {
        return path + ": unknown file kind; accepted extensions are " + quorvane::acceptedExtensions() +
               " (use " + option + " fasta|text to choose the reader)";
    }
    fileField = path;
    override.format = format;
    return {};
}

// A named input that is also one of the files this run writes would be
// emptied before it is read: refuse it.
std::string inputOverwrittenByRun(const quorvane::RunInputs& inputs) {
    std::vector<std::string> results{quorvane::resultPath(inputs, quorvane::kScoreSuffix)};
    if (inputs.logMatrices) {
        results.push_back(quorvane::resultPath(inputs, quorvane::kCodonTableSuffix));
        results.push_back(quorvane::resultPath(inputs, quorvane::kBaseTableSuffix));
    }
    if (inputs.logVerbose) results.push_back(quorvane::resultPath(inputs, quorvane::kVerboseSuffix));
    for (const std::string& input : {inputs.referenceFile, inputs.queryFile}) {
        if (input.empty()) continue;
        std::error_code error;
        for (const std::string& result : results) {
            if (std::filesystem::equivalent(input, result, error)) {
                return input + ": is also a result file of this run (" + result +
                       "); choose another output name or folder";
            }
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Quorvane: codon usage bias of protein-coding genes. Derives codon statistics from a\n"
                 "reference set of highly expressed genes and scores every gene of a query set with\n"
                 "the Codon Adaptation Index (CAI) and the Relative Codon Adaptation index (RCA).",
                 "quorvane"};
    Options options;
    const std::map<std::string, SequenceFormat> formats{{"fasta", SequenceFormat::Fasta},
                                                        {"text", SequenceFormat::Text}};
    app.add_option("-r,--reference", options.reference,
                   "the reference set (highly expressed genes); \"-\" reads standard input")
        ->required()
        ->option_text("FILE");
    app.add_option("-q,--query", options.query, "the query set; \"-\" reads standard input (not both sides)")
        ->required()
        ->option_text("FILE");
    app.add_option("-o,--output-dir", options.outputDir,
                   "the output folder (default: the current directory)")
        ->option_text("DIR");
    app.add_option("-n,--name", options.name, "the output name (default \"RCA_CAI\")")->option_text("NAME");
    app.add_flag("--no-matrices", options.noMatrices, "do not write the codon and base table files");
    app.add_flag("--no-verbose", options.noVerbose, "do not write the verbose listing");
    app.add_option("--reference-format", options.referenceFormat,
                   "read the reference set as fasta or text, whatever its name")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
        ->option_text("fasta|text");
    app.add_option("--query-format", options.queryFormat, "read the query set as fasta or text, whatever its name")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
        ->option_text("fasta|text");
    app.add_flag("--quiet", options.quiet, "print no summary");
    app.set_version_flag("--version", std::string("quorvane ") + QUORVANE_VERSION);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& success) {
        return app.exit(success);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return kExitUsage;
    }

    if (options.reference == "-" && options.query == "-") {
        return usageError("standard input can feed only one side (--reference or --query)");
    }

    quorvane::RunInputs inputs;
    inputs.startDirectory = quorvane::currentDirectory();
    inputs.outputName = options.name;
    inputs.logMatrices = !options.noMatrices;
    inputs.logVerbose = !options.noVerbose;
    if (options.outputDir.empty()) {
        inputs.outputFolder = quorvane::defaultOutputFolder(inputs.startDirectory);
    } else {
        std::error_code error;
        if (!std::filesystem::is_directory(options.outputDir, error)) {
            return usageError(options.outputDir + ": output folder does not exist");
        }
        inputs.outputFolder = quorvane::defaultOutputFolder(options.outputDir);
    }

    for (const auto& [path, format, option, field, override] :
         {std::tuple{options.reference, options.referenceFormat, "--reference-format", &inputs.referenceFile,
                     &inputs.referenceOverride},
          std::tuple{options.query, options.queryFormat, "--query-format", &inputs.queryFile,
                     &inputs.queryOverride}}) {
        const std::string problem = prepareSide(path, format, option, *field, *override);
        if (!problem.empty()) return usageError(problem);
    }

    if (const std::string clash = inputOverwrittenByRun(inputs); !clash.empty()) return usageError(clash);

    CommandLineHost host(::isatty(STDERR_FILENO) == 1);
    const quorvane::RunReport report = quorvane::runAnalysis(inputs, host);
    if (!report.completed) return kExitRunFailed;
    if (!options.quiet) {
        std::cout << "Scored " << report.recordsScored << (report.recordsScored == 1 ? " gene" : " genes")
                  << ". Files written:\n";
        for (const std::string& file : report.filesWritten) std::cout << "  " << file << '\n';
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "quorvane: error: cannot write to standard output\n";
        return kExitRunFailed;
    }
    return 0;
}
