#pragma once

// What the reader tables share: a file's records as the run reads them,
// checked against the table and against the naive reading of the same file.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "readers/record_list_loader.h"
#include "readers/sequence_reader.h"
#include "naive/naive_rules.h"
#include "temp_files.h"

namespace quorvane {

inline const char* formatName(SequenceFormat format) { return format == SequenceFormat::Fasta ? "Fasta" : "Text"; }

inline void PrintTo(SequenceFormat format, std::ostream* out) { *out << formatName(format); }

namespace test {

inline void expectFileRecords(SequenceFormat format, const std::string& path, const NamedSequences& expected) {
    RecordList records;
    const FileReadResult result = loadRecordList(format, path, records);
    EXPECT_EQ(result.kind, FileReadResult::Kind::Complete) << result.message;
    EXPECT_TRUE(sameRecords(namedSequences(records), expected)) << "(the core's reader)";

    RecordList plain;
    const FileReadResult plainResult =
        format == SequenceFormat::Fasta ? naive::readFastaFile(path, plain) : naive::readTextFile(path, plain);
    EXPECT_TRUE(plainResult.ok()) << plainResult.message;
    EXPECT_TRUE(sameRecords(namedSequences(plain), expected)) << "(the naive reading)";
}

}  // namespace test
}  // namespace quorvane
