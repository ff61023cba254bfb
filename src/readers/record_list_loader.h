#pragma once

#include <string>

#include "readers/read_outcome.h"
#include "readers/sequence_reader.h"
#include "readers/sequence_record.h"

namespace quorvane {

// Reads every record of the file at `path` with the reader for `format` and
// appends them to `records`. Each stored sequence is a copy of exactly its
// own length; the reading buffer is reused from record to record. On a read
// failure the records read before it stay appended.
FileReadResult loadRecordList(SequenceFormat format, const std::string& path, RecordList& records);

// The same over a source that is already open.
FileReadResult loadRecordList(SequenceReader& reader, RecordList& records);

}  // namespace quorvane
