#pragma once

#include <array>
#include <cstdint>

#include "stats/analysis_model.h"
#include "stats/codon_classes.h"

namespace quorvane {

// Codon counts, one per CodonIndex.
using CodonTally = std::array<std::uint64_t, kCodonCount>;

// The expected frequency of every codon within its class (CodonClasses)
// from the counts of a set of genes pooled: e_c = T_c / (sum of T over c's
// class); 0 for the codons of a class the set never shows.
[[nodiscard]] CodonTable expectedCodonFrequencies(const CodonClasses& classes, const CodonTally& pooled);

// The Measure Independent of Length and Composition (Supek and Vlahovicek
// 2005) of one gene, whose codons are `counts`, against the expected
// frequencies `expected`:
//
//   MILC = (1/L) sum over classes a, codons c of a with O_c > 0 of
//          2 O_c ln((O_c / n_a) / e_c)  -  C
//   C    = sum over classes with n_a > 0 of (r_a - 1) / L  -  0.5
//
// with O_c the count of codon c, L the sum of all 64 counts (stop codons
// included), n_a the count of class a and r_a its size. Not a number for a
// gene without codons; infinite when a codon of the gene has an expected
// frequency of 0.
[[nodiscard]] double milc(const CodonClasses& classes, const CodonTally& counts, const CodonTable& expected);

}  // namespace quorvane
