#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/analysis_model.h"

namespace quorvane::bench {

// Sample data shared by the microbenchmarks: the bundled E. coli genes as
// query and the bundled ribosomal-protein genes as reference, loaded once.
struct SampleData {
    std::string queryGzipPath;     // examples/ecoli_k12_cds.fna.gz
    std::string queryPlainPath;    // its decompressed copy in a temporary file
    std::string referencePath;     // examples/ecoli_k12_ribosomal.fna
    std::uint64_t queryFastaBytes = 0;       // size of the decompressed FASTA text
    std::vector<std::string> querySequences;  // filtered sequence letters, one per record
    std::vector<std::string> referenceSequences;
    std::uint64_t queryLetters = 0;
    AnalysisModel model;  // tallies and weight tables of the reference set
};

// Loads the data on first use; aborts the process if the examples are missing.
const SampleData& sampleData();

}  // namespace quorvane::bench
