#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "readers/byte_source.h"
#include "readers/dropped_letters.h"
#include "readers/line_reader.h"
#include "readers/read_outcome.h"

namespace quorvane {

enum class SequenceFormat { Fasta, Text };

// A streaming source of sequence records: one record at a time, with its
// buffers reused from record to record.
class SequenceReader {
public:
    virtual ~SequenceReader() = default;

    // Reads the next record. Its name replaces `name`; its sequence letters
    // are appended to `sequence` (the caller clears it when it wants one
    // record alone). On ReadStatus::Error, `error()` says what went wrong.
    [[nodiscard]] ReadStatus next(std::string& name, std::string& sequence) {
        return next(name, sequence, kWholeRecords);
    }
    // The same, but a record longer than `letterLimit` letters comes in
    // parts: once a read has appended `letterLimit` letters or more (a line
    // block more at most) it stops with ReadStatus::Part, and the next read
    // appends the letters that follow, of the same record, leaving `name` as
    // it is; the last part comes with ReadStatus::Record. `dropped()` then
    // covers the record so far.
    [[nodiscard]] virtual ReadStatus next(std::string& name, std::string& sequence, std::size_t letterLimit) = 0;

    [[nodiscard]] const std::string& error() const { return source_.error(); }
    // What the filter dropped from the sequence lines of the record just read.
    [[nodiscard]] const DroppedLetters& dropped() const { return dropped_; }
    [[nodiscard]] ByteSource& source() { return source_; }

protected:
    explicit SequenceReader(ByteSource& source) : source_(source), lines_(source) {}

    // Runs the nucleotide filter over the rest of the current line and
    // appends what passes to `sequence`, stopping (with PieceEnd::More) once
    // `sequence` holds `stopAt` letters or more. Returns how the line ended.
    LineReader::PieceEnd appendFilteredLine(std::string& sequence, std::size_t stopAt = kWholeRecords);
    // The same over bytes that may hold several lines (LineReader::nextLines).
    void appendFilteredLines(std::string_view lines, std::string& sequence);

    ByteSource& source_;
    LineReader lines_;
    DroppedLetters dropped_;
};

// FASTA when the first byte of the data that is not white space is ">",
// plain text otherwise (also when the first 64 KiB are all white space).
// Consumes nothing.
[[nodiscard]] SequenceFormat sniffSequenceFormat(ByteSource& source);

[[nodiscard]] std::unique_ptr<SequenceReader> makeSequenceReader(SequenceFormat format, ByteSource& source);

}  // namespace quorvane
