// The plain-text reader over any bytes, plain and gzip-compressed.

#include "reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::fuzz::checkReader(quorvane::SequenceFormat::Text, data, size);
    return 0;
}
