#pragma once

#include <string>

#include "readers/read_outcome.h"
#include "readers/sequence_reader.h"

namespace quorvane {

// FASTA: records begin at lines whose first character is ">"; lines before
// the first such line are ignored. Names keep at most 1,024 characters.
class FastaReader final : public SequenceReader {
public:
    static constexpr std::size_t kMaxNameLength = 1024;
    explicit FastaReader(ByteSource& source) : SequenceReader(source) {}
    using SequenceReader::next;
    [[nodiscard]] ReadStatus next(std::string& name, std::string& sequence, std::size_t letterLimit) override;

private:
    void readHeader(std::string& name, LineReader::PieceEnd& end);
    ReadStatus readSequence(std::string& sequence, std::size_t letterLimit);
    bool started_ = false;
    bool ended_ = false;
    bool inRecord_ = false;  // a part of the current record has been handed out
    bool midLine_ = false;   // ... and it stopped inside a line
};

}  // namespace quorvane
