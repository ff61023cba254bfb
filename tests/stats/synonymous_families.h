#pragma once

#include <array>
#include <span>
#include <string_view>

#include "stats/codon.h"

namespace quorvane {

// The synonymous families of the standard genetic code (NCBI table 1) written
// out by hand, as the scores used them before they followed a GeneticCode:
// the expectation that the families derived from tables 1 and 11 are checked
// against.

// One family of synonymous codons of the standard genetic code.
struct SynonymousFamily {
    std::string_view aminoAcid;
    int size;
    std::array<CodonIndex, 6> codons;

    [[nodiscard]] std::span<const CodonIndex> members() const {
        return {codons.data(), static_cast<std::size_t>(size)};
    }
};

// The 19 families with more than one codon, alphabetical by amino acid with
// the stop codons last; Arg, Leu and Ser are families of six. Met (ATG) and
// Trp (TGG) have fixed entries instead.
inline constexpr std::array<SynonymousFamily, 19> synonymousFamilies{{
    {"Ala", 4, {36, 37, 38, 39}},
    {"Arg", 6, {8, 10, 24, 25, 26, 27}},
    {"Asn", 2, {1, 3}},
    {"Asp", 2, {33, 35}},
    {"Cys", 2, {57, 59}},
    {"Glu", 2, {32, 34}},
    {"Gln", 2, {16, 18}},
    {"Gly", 4, {40, 41, 42, 43}},
    {"His", 2, {17, 19}},
    {"Ile", 3, {12, 13, 15}},
    {"Leu", 6, {28, 29, 30, 31, 60, 62}},
    {"Lys", 2, {0, 2}},
    {"Phe", 2, {61, 63}},
    {"Pro", 4, {20, 21, 22, 23}},
    {"Ser", 6, {9, 11, 52, 53, 54, 55}},
    {"Thr", 4, {4, 5, 6, 7}},
    {"Tyr", 2, {49, 51}},
    {"Val", 4, {44, 45, 46, 47}},
    {"Stop", 3, {48, 50, 56}},
}};

}  // namespace quorvane
