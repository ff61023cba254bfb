#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "stats/codon_classes.h"
#include "stats/codon_pair_bias.h"
#include "stats/milc.h"

namespace quorvane {

// Genes shorter than this many letters, or of a length that is not a whole
// number of codons, or holding a letter other than A, C, G, T (either case),
// are left out of the growth statistics.
inline constexpr std::uint64_t kGrowthShortestGene = 241;

// The most highly expressed genes whose codon counts a tally keeps (some
// 64 bytes each): no genome has a thousand ribosomal proteins, and a query
// of many genomes with more than this many leaves cub_he and consistency_he
// undefined rather than let memory grow with its size.
inline constexpr std::uint64_t kGrowthMostHighlyExpressedGenes = 100000;

// Whether a record counts for the growth statistics: at least
// kGrowthShortestGene letters, a whole number of codons, every codon plain
// and no letter dropped by the reader. Pseudo genes count like any other.
[[nodiscard]] constexpr bool countsForGrowth(std::uint64_t length, std::uint64_t ambiguousCodons,
                                             std::uint64_t droppedLetters) {
    return length >= kGrowthShortestGene && length % 3 == 0 && ambiguousCodons == 0 && droppedLetters == 0;
}

// The three statistics of a genome's codon usage that its minimal doubling
// time is predicted from, and the genes they were taken from.
struct GrowthStatistics {
    static constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t genesCounted = 0;
    std::uint64_t genesFiltered = 0;
    std::uint64_t genesHighlyExpressed = 0;  // among the counted genes
    // The median MILC of the highly expressed genes against all counted
    // genes pooled (the strength of their codon bias).
    double cubHe = kUndefined;
    // The mean MILC of the highly expressed genes against themselves pooled
    // (how much they agree with each other).
    double consistencyHe = kUndefined;
    // The codon pair bias of the counted genes joined in file order.
    double cpb = kUndefined;
};

// The genes of one genome, added in file order, as the growth statistics
// take them: the adjacent codon pairs of the counted genes joined end to end
// (pairs across the junction of two genes too), from which the codon counts
// follow, and the codon counts of each highly expressed gene. Counts only, so
// tallies made apart (of batches of genes on several threads) and appended
// in file order give the same statistics as one tally of every gene.
class GrowthTally {
public:
    // A record left out (countsForGrowth).
    void addFiltered() { ++filtered_; }
    // A counted gene: its letters and its codon counts (kept for a highly
    // expressed gene).
    void addGene(std::string_view sequence, const CodonTally& codons, bool highlyExpressed);
    // The same for a gene whose inner pairs CodonScorer counts apart (added
    // with addInnerPairs): its codon counts and its first and last codons.
    void addCountedGene(const CodonTally& codons, CodonIndex first, CodonIndex last, bool highlyExpressed);
    // Adds the inner pairs of genes added with addCountedGene, counted by
    // CodonScorer, and sets `counts` to zero.
    void addInnerPairs(CodonPairCounts& counts) { moveCodonPairs(counts, pairs()); }
    // A counted gene that arrives in pieces, each but the last a whole number
    // of codons: addPiece for each, then endGene with the gene's counts.
    void addPiece(std::string_view piece);
    void endGene(const CodonTally& codons, bool highlyExpressed);

    // The genes of `later`, which come after the genes added so far.
    void append(const GrowthTally& later);
    void clear();

    [[nodiscard]] GrowthStatistics statistics(const CodonClasses& classes) const;

private:
    CodonPairTally& pairs();  // made at the first pair

    std::uint64_t counted_ = 0;
    std::uint64_t filtered_ = 0;
    // The codon counts of each highly expressed gene, in file order: in a
    // byte each when they are all below 256 (as they are in ribosomal
    // proteins), else in 32 bits; `large_` says which, gene by gene. At most
    // kGrowthMostHighlyExpressedGenes of them; past that (or when a count
    // does not fit in 32 bits: a gene of more than 12 GB) `undefined_` is
    // set and cub_he and consistency_he are not computed.
    std::uint64_t highlyExpressed_ = 0;
    std::vector<std::array<std::uint8_t, kCodonCount>> small_;
    std::vector<std::array<std::uint32_t, kCodonCount>> wide_;
    std::vector<bool> large_;
    bool undefined_ = false;
    std::unique_ptr<CodonPairTally> pairs_;
    CodonIndex first_ = -1;  // the first codon of the first gene
    CodonIndex last_ = -1;   // the last codon added
    bool inGene_ = false;    // a piece of a gene has come, and not its end
};

}  // namespace quorvane
