#pragma once

// The E. coli K-12 example sets: the 58 ribosomal-protein genes as the
// reference set, every annotated gene as the query set.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cai/cai.h"
#include "model/analysis_model.h"
#include "model/fasta_reader.h"
#include "stats/rca.h"
#include "stats/reference_tally.h"

namespace quorvane::test {

inline RecordList readExample(const char* file) {
    RecordList records;
    const FileReadResult result = readFastaFile(std::string(QUORVANE_EXAMPLES "/") + file, records);
    EXPECT_TRUE(result.ok()) << result.message;
    return records;
}

inline RecordList ribosomalGenes() { return readExample("ecoli_k12_ribosomal.fna"); }
inline RecordList genomeGenes() { return readExample("ecoli_k12_cds.fna.gz"); }

// A model whose reference statistics and both weight tables come from
// `reference`, in the order of a run; `records` is left empty.
inline AnalysisModel modelFromReference(RecordList reference) {
    AnalysisModel model;
    model.records = std::move(reference);
    tallyReferenceSet(model);
    computeLogW(model);
    computeRcaWeights(model);
    model.records.clear();
    return model;
}

// Whether a genome gene is one of the reference genes (same sequence).
class ReferenceMembership {
public:
    explicit ReferenceMembership(const RecordList& reference) {
        for (const SequenceRecord& record : reference) sequences_.insert(record.sequence);
    }
    [[nodiscard]] bool contains(const SequenceRecord& record) const { return sequences_.count(record.sequence) != 0; }
    [[nodiscard]] std::size_t size() const { return sequences_.size(); }

private:
    std::set<std::string> sequences_;
};

}  // namespace quorvane::test
