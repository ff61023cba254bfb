#pragma once

#include <array>
#include <cstdint>

#include "stats/analysis_model.h"
#include "stats/codon.h"
#include "stats/genetic_code.h"

namespace quorvane {

// The start codons of NCBI translation table `id`: the codons its starts
// line marks "M" (ATG in every table), one bit per CodonIndex. Table 1 takes
// the starts of table 11, the bacterial code, as the growth statistics
// expect; an id without a table gives ATG alone.
[[nodiscard]] std::uint64_t growthStartCodons(int id);

// The classes of codons that the growth statistics (MILC, codon pair bias)
// work in: every start codon of the code (growthStartCodons) joins ATG in
// one class, the stop codons form one class, and every other codon stays
// with its amino acid. Under table 11 the start class is {ATG, GTG, TTG,
// CTG, ATT, ATC, ATA}: isoleucine has no codon left, leucine keeps four and
// valine three.
struct CodonClasses {
    static constexpr int kMostClasses = 22;  // 20 amino acids, the starts and the stops

    // Class number of every codon (CodonIndex), below `count`.
    std::array<std::uint8_t, kCodonCount> classOf{};
    // Codons in each class: r_a.
    std::array<std::uint8_t, kMostClasses> size{};
    int count = 0;
    std::uint64_t startCodons = 0;
    // Each codon's amino acid as the code translates it ('*' for a stop),
    // and as grouped: 'M' for every start codon.
    std::array<char, kCodonCount> aminoAcid{};
    std::array<char, kCodonCount> groupedAminoAcid{};

    [[nodiscard]] bool isStart(CodonIndex codon) const { return ((startCodons >> codon) & 1u) != 0; }
};

[[nodiscard]] CodonClasses growthCodonClasses(const GeneticCode& code);

}  // namespace quorvane
