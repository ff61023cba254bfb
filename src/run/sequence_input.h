#pragma once

#include <memory>
#include <string>

#include "model/byte_source.h"
#include "model/sequence_reader.h"
#include "run/run_host.h"
#include "run/run_inputs.h"

namespace quorvane {

// One side of a run resolved to a reader: the named file, standard input, or
// pasted text saved as a temporary file. A temporary file is removed by
// `finish`, or at the latest when the object is destroyed, on every path.
class SequenceInput {
public:
    ~SequenceInput();
    SequenceInput(const SequenceInput&) = delete;
    SequenceInput& operator=(const SequenceInput&) = delete;

    // Resolves `side`. Returns null after reporting the failure through
    // `host`. May set the side's extension field (pasted text).
    [[nodiscard]] static std::unique_ptr<SequenceInput> open(RunInputs& inputs, InputSide side, RunHost& host);

    // Next record, as SequenceReader::next. A named file that could not be
    // opened reads as an empty set.
    [[nodiscard]] ReadStatus next(std::string& name, std::string& sequence);

    // Message for a failed read: the input's name and what went wrong.
    [[nodiscard]] std::string readError() const;

    // Removes the temporary file, if any. False after reporting a removal
    // that failed.
    [[nodiscard]] bool finish(RunHost& host);

    [[nodiscard]] const ByteSource& source() const { return source_; }
    // The reader, or null for a named file that could not be opened.
    [[nodiscard]] SequenceReader* reader() { return reader_.get(); }

private:
    SequenceInput() = default;

    ByteSource source_;
    std::unique_ptr<SequenceReader> reader_;
    std::string temporaryPath_;
};

}  // namespace quorvane
