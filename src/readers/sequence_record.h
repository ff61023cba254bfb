#pragma once

#include <string>
#include <vector>

namespace quorvane {

// One sequence of a set. `name` is the FASTA header text (never used
// downstream); `sequence` holds upper-case IUPAC nucleotide letters only.
struct SequenceRecord {
    std::string name;
    std::string sequence;
};

using RecordList = std::vector<SequenceRecord>;

}  // namespace quorvane
