#pragma once

#include <string>

#include "readers/read_outcome.h"
#include "readers/sequence_reader.h"

namespace quorvane {

// Plain text: records are blocks of lines separated by an empty line (or a
// line whose first character is a carriage return). Names stay empty. An
// input that opens always gives at least one record.
class TextReader final : public SequenceReader {
public:
    explicit TextReader(ByteSource& source) : SequenceReader(source) {}
    using SequenceReader::next;
    [[nodiscard]] ReadStatus next(std::string& name, std::string& sequence, std::size_t letterLimit) override;

private:
    bool ended_ = false;
    bool inRecord_ = false;  // a part of the current record has been handed out
    bool midLine_ = false;   // ... and it stopped inside a line
};

}  // namespace quorvane
