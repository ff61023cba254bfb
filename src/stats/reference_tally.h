#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/analysis_model.h"

namespace quorvane {

// Adds one codon group's shares (1/n for each of its n expansions, the
// excluded codons included) to `codonFreq`.
void tallyCodonFreq(AnalysisModel& model, const std::vector<std::string>& expansion);
// Adds 1/n per position for each expansion that is not an excluded codon.
void tallyBaseFreq(AnalysisModel& model, const std::vector<std::string>& expansion);

// Walks the reference sequences, joined end to end in list order, codon by
// codon into `codonFreq`, `baseFreq` and `codonCount`, then adds the
// pseudocount 1 / codonCount to every entry. One or two letters left over
// after the last whole codon form no codon and are ignored.
void tallyReferenceSet(AnalysisModel& model);

// The same walk over sequences handed in one at a time, so that a reference
// set need not be held in memory. The reading frame runs on across calls.
class ReferenceTally {
public:
    void add(std::string_view sequence);
    // Writes the tallies, pseudocount included, into the model.
    void finish(AnalysisModel& model) const;

    [[nodiscard]] std::int64_t codonCount() const { return codonCount_; }

private:
    void addCodon(const char* codon);

    CodonTable codonFreq_{};
    BaseTable baseFreq_{};
    std::int64_t codonCount_ = 0;
    char carry_[3] = {};
    int carried_ = 0;
};

}  // namespace quorvane
