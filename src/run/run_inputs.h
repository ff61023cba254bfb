#pragma once

#include <optional>
#include <string>

#include "model/sequence_reader.h"

namespace quorvane {

enum class InputSide { Reference, Query };

// How a front end that knows better than the recorded extension asks for a
// side to be read: with a given reader, and/or from an open descriptor
// (standard input) instead of a path. The window leaves both unset.
struct InputOverride {
    std::optional<SequenceFormat> format;
    int descriptor = -1;
    std::string label;  // names the descriptor in messages, e.g. "standard input"

    [[nodiscard]] bool readsDescriptor() const { return descriptor >= 0; }
};

// The values of one run, as a front end holds them.
struct RunInputs {
    std::string referenceFile;
    std::string referenceExtension;
    std::string referenceText;
    std::string queryFile;
    std::string queryExtension;
    std::string queryText;
    std::string outputName = "RCA_CAI";
    std::string outputFolder;
    bool logMatrices = true;
    bool logVerbose = true;

    // The process's current directory at start-up, without a final "/":
    // home of the temporary files for pasted text.
    std::string startDirectory;

    InputOverride referenceOverride;
    InputOverride queryOverride;
};

// `startDirectory` with "/" appended unless it already ends with one: the
// default output folder.
[[nodiscard]] std::string defaultOutputFolder(const std::string& startDirectory);

// The process's current directory, of any length; empty if it cannot be read.
[[nodiscard]] std::string currentDirectory();

// Reader for a recorded extension: "fas", "fna", "FAS", "FNA" read as FASTA,
// "txt", "TXT" as plain text; anything else (the empty text included) is not
// accepted. Exact, case-sensitive comparison.
[[nodiscard]] std::optional<SequenceFormat> readerForExtension(const std::string& extension);

}  // namespace quorvane
