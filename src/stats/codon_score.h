#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "stats/analysis_model.h"
#include "stats/genetic_code.h"

namespace quorvane {

// exp(S / C) over the whole codons of `sequence`. A codon text with n
// expansions has a share of 1/n (1 for a plain codon): S adds share x entry
// for every expansion that is not an excluded codon, in sequence and
// expansion order; C is the number of whole codons less E, the sum of the
// shares of the excluded expansions (the stops and single codons of `code`)
// added in the same order. A refused codon text adds nothing and stays in C.
// One or two letters after the last whole codon are ignored. IEEE
// infinities and not-a-numbers flow through. S and E are sums in sequence
// order, so a sequence scored in pieces (ScoreSums) gives the same bits.
[[nodiscard]] double codonTableScore(const CodonTable& table, std::string_view sequence,
                                     const GeneticCode& code = standardGeneticCode());

// Counts of a sequence's whole codons, taken while it is scored.
struct CodonCounts {
    std::array<std::uint64_t, 64> plain{};  // codons whose letters are all A, C, G, T
    std::uint64_t ambiguous = 0;            // whole codons holding any other letter
};

// Counts of adjacent codon pairs within the sequences of one batch of
// records: entry 64 x first + second (CodonIndex) for two plain codons side by
// side; the last 64 entries count the codons that follow no plain codon (a
// sequence's first, or one after a codon with another letter) and are no
// pair.
inline constexpr std::size_t kCodonPairCount = 64 * 64;
using CodonPairCounts = std::array<std::uint64_t, kCodonPairCount + 64>;

struct ScorePair {
    double cai;
    double rca;
};

// The sums of a sequence's scores while it is read in pieces, each piece but
// the last a whole number of codons (added by CodonScorer::add).
struct ScoreSums {
    double logW = 0.0;            // S of the CAI
    double logRca = 0.0;          // S of the RCA
    double excludedShares = 0.0;  // E
    std::uint64_t codons = 0;     // whole codons so far

    [[nodiscard]] ScorePair scores() const;
};

// Both scores of sequences in one pass, from tables prepared once: the Codon
// Adaptation Index from `logW` and the Relative Codon Adaptation index from
// `logRca`, geometric means that leave out the excluded codons of `code` (in
// the standard code the stop codons, ATG and TGG). Each equals
// codonTableScore with its own table and the same code, to the last bit.
class CodonScorer {
public:
    CodonScorer(const CodonTable& logW, const CodonTable& logRca, const GeneticCode& code = standardGeneticCode());
    // The same, leaving out the codons of `alsoExcluded` (bit i: codon i)
    // besides those of `code`, in both scores, as `code`'s own.
    CodonScorer(const CodonTable& logW, const CodonTable& logRca, const GeneticCode& code,
                std::uint64_t alsoExcluded);

    // Adds the whole codons of `piece` (one or two letters after them are
    // ignored) to `sums` and counts them into `counts`.
    void add(ScoreSums& sums, std::string_view piece, CodonCounts& counts) const;
    [[nodiscard]] ScorePair score(std::string_view sequence, CodonCounts& counts) const;
    [[nodiscard]] ScorePair score(std::string_view sequence) const;
    // The same, also counting the pairs of adjacent plain codons of the
    // sequence into `pairs` (the same scores, to the bit).
    [[nodiscard]] ScorePair score(std::string_view sequence, CodonCounts& counts, CodonPairCounts& pairs) const;

private:
    // A plain codon adds its three entries to S of the CAI, S of the RCA and
    // E. An excluded codon has -0.0 in place of its weights, and every other
    // codon -0.0 in place of its share of E: adding -0.0 leaves any sum as it
    // is, to the bit, so the loop needs no branch on exclusion.
    struct Entry {
        double logW;
        double logRca;
        double excluded;
        double unused;  // 32 bytes: 4 x the byte offset of a count
    };
    static_assert(sizeof(Entry) == 4 * sizeof(std::uint64_t));
    struct Sums {
        double logW;
        double logRca;
        double excluded;
    };
    [[nodiscard]] Sums addAmbiguous(const char* codon, Sums sums) const;
    // add, with the codon pairs counted into `pairs` when kPairs.
    template <bool kPairs>
    void addCodons(ScoreSums& sums, std::string_view piece, CodonCounts& counts, CodonPairCounts* pairs) const;
    // The plain codons counted so far that are excluded.
    [[nodiscard]] std::uint64_t excludedCount(const CodonCounts& counts) const;

    std::array<Entry, 64> entries_{};
    std::array<std::uint8_t, 64> excludedIndices_{};
    int excludedCodons_ = 0;
};

// One-off forms of CodonScorer::score. The second also counts the whole
// codons into `counts`.
[[nodiscard]] ScorePair scoreSequence(const CodonTable& logW, const CodonTable& logRca, std::string_view sequence,
                                      const GeneticCode& code = standardGeneticCode());
[[nodiscard]] ScorePair scoreSequence(const CodonTable& logW, const CodonTable& logRca, std::string_view sequence,
                                      CodonCounts& counts, const GeneticCode& code = standardGeneticCode());

}  // namespace quorvane
