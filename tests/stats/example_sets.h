#pragma once

// The E. coli K-12 example sets: the 58 ribosomal-protein genes as the
// reference set, every annotated gene as the query set.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "stats/cai.h"
#include "stats/analysis_model.h"
#include "readers/record_list_loader.h"
#include "stats/genetic_code.h"
#include "stats/rca.h"
#include "stats/reference_tally.h"

namespace quorvane::test {

inline RecordList readExample(const char* file) {
    RecordList records;
    const FileReadResult result =
        loadRecordList(SequenceFormat::Fasta, std::string(QUORVANE_EXAMPLES "/") + file, records);
    EXPECT_TRUE(result.ok()) << result.message;
    return records;
}

inline RecordList ribosomalGenes() { return readExample("ecoli_k12_ribosomal.fna"); }
inline RecordList genomeGenes() { return readExample("ecoli_k12_cds.fna.gz"); }

// The reference tallies of `reference` under `code`, records joined in list
// order, as a run makes them; `records` is left empty.
inline AnalysisModel tallied(const RecordList& reference, const GeneticCode& code = standardGeneticCode()) {
    ReferenceTally tally(code);
    for (const SequenceRecord& record : reference) tally.add(record.sequence);
    AnalysisModel model;
    tally.finish(model);
    return model;
}

// A model whose reference statistics and both weight tables come from
// `reference` under `code`, in the order of a run; `records` is left empty.
inline AnalysisModel modelFromReference(const RecordList& reference,
                                        const GeneticCode& code = standardGeneticCode()) {
    AnalysisModel model = tallied(reference, code);
    computeLogW(model, code);
    computeRcaWeights(model);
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

// Whether the reference genes score a higher median than the rest of the
// genome under `score`; every score must also pass `valid`.
template <typename Score, typename Valid>
void expectReferenceGenesScoreHigher(const AnalysisModel& model, const RecordList& reference, Score score,
                                     Valid valid) {
    const ReferenceMembership members(reference);
    std::vector<double> inReference;
    std::vector<double> rest;
    for (const SequenceRecord& gene : genomeGenes()) {
        const double value = score(model, gene.sequence);
        ASSERT_TRUE(valid(value)) << gene.name << " gave " << value;
        (members.contains(gene) ? inReference : rest).push_back(value);
    }
    ASSERT_EQ(inReference.size(), members.size());
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    EXPECT_GT(median(inReference), median(rest));
}

}  // namespace quorvane::test
