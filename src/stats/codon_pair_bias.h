#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "stats/codon_classes.h"
#include "stats/codon_score.h"
#include "stats/milc.h"

namespace quorvane {

// Counts of adjacent codon pairs over any number of genes: entry 64 x first
// + second (CodonIndex).
using CodonPairTally = std::array<std::uint64_t, kCodonPairCount>;

// Adds the adjacent pairs of whole codons of `sequence` to `pairs`, with
// `previous` the codon before the first (-1: none) and set to the last one
// (-1 when it is not plain). A codon with a letter other than A, C, G, T
// (either case) pairs with neither neighbour.
void countCodonPairs(std::string_view sequence, CodonIndex& previous, CodonPairTally& pairs);

// Takes the pairs of `sequence` that CodonScorer counted into `pairs` away
// again.
void uncountCodonPairs(std::string_view sequence, CodonPairCounts& pairs);

// Adds the pairs of `counts` to `pairs` and sets `counts` to zero.
void moveCodonPairs(CodonPairCounts& counts, CodonPairTally& pairs);

// The codon pair bias of a sequence of codons (the genes of a genome joined
// end to end), from its codon counts N_A (`codons`), its adjacent pair counts
// N_AB (`pairs`) and its first codon:
//
//   cpb = sum over the pairs (A, B) seen of ln(N_AB / (N_XY N_A N_B / (N_X N_Y)))  /  (K - 1)
//
// X and Y are the amino acids of A and B as grouped (every start codon 'M',
// CodonClasses::groupedAminoAcid), N_XY the pairs of such amino acids, K
// the number of distinct pairs seen. N_X counts amino acid X in the plain
// translation (CodonClasses::aminoAcid, a start codon such as TTG counted as
// its own amino acid), except that the first codon counts as 'M' when it is
// a start codon. Not a number with fewer than two distinct pairs.
[[nodiscard]] double codonPairBias(const CodonClasses& classes, const CodonPairTally& pairs, const CodonTally& codons,
                                   CodonIndex firstCodon);

}  // namespace quorvane
