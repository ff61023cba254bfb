#include "stats/codon_score.h"

#include <cmath>
#include <cstdint>

#include "stats/codon.h"

namespace quorvane {

namespace {

// One codon text with an ambiguity code or a refused letter. The codon
// counts once, spread evenly over the n concrete codons it stands for: each
// expansion, in list order, either adds 1/n to E (an excluded codon) or
// adds 1/n of its entry to every sum. A refused text adds nothing.
template <int N>
inline void scoreSlowCodon(const char* codon, std::uint64_t excluded, const CodonTable* const (&tables)[N],
                           double (&sums)[N], double& excludedShares) {
    CodonIndex list[64];
    const int n = expandCodonIndices(codon, list);
    if (n == 0) return;
    const double share = 1.0 / n;
    for (int i = 0; i < n; ++i) {
        if (((excluded >> list[i]) & 1u) != 0) {
            excludedShares += share;
        } else {
            for (int t = 0; t < N; ++t) sums[t] += share * (*tables[t])[list[i]];
        }
    }
}

// Adds the whole codons of `sequence` to the sums and to E; returns their number.
template <int N, bool Count>
inline std::size_t scoreCodons(std::uint64_t excluded, const CodonTable* const (&tables)[N], std::string_view sequence,
                               double (&sums)[N], double& excludedShares, CodonCounts* counts) {
    // A plain codon has a share of exactly 1: E gains 1.0 per excluded codon
    // and each entry is added unscaled, as 1.0 x entry is the entry itself.
    const std::size_t whole = sequence.size() / 3;
    const char* p = sequence.data();
    const char* const end = p + whole * 3;
    for (; p != end; p += 3) {
        const CodonIndex index = plainCodonIndex(p);
        if constexpr (Count) {
            if (index >= 0) {
                ++counts->plain[static_cast<std::size_t>(index)];
            } else {
                ++counts->ambiguous;
            }
        }
        if (index >= 0) {
            if (((excluded >> index) & 1u) != 0) {
                excludedShares += 1.0;
            } else {
                for (int t = 0; t < N; ++t) sums[t] += (*tables[t])[index];
            }
        } else {
            scoreSlowCodon<N>(p, excluded, tables, sums, excludedShares);
        }
    }
    return whole;
}

// C: whole codons less the shares of the excluded expansions.
inline double scoredCodons(std::uint64_t whole, double excludedShares) {
    return static_cast<double>(whole) - excludedShares;
}

}  // namespace

double codonTableScore(const CodonTable& table, std::string_view sequence, const GeneticCode& code) {
    const CodonTable* const tables[1] = {&table};
    double sums[1] = {0.0};
    double excludedShares = 0.0;
    const std::size_t whole =
        scoreCodons<1, false>(code.excludedCodonMask(), tables, sequence, sums, excludedShares, nullptr);
    return std::exp(sums[0] / scoredCodons(whole, excludedShares));
}

ScorePair scoreSequence(const CodonTable& logW, const CodonTable& logRca, std::string_view sequence,
                        const GeneticCode& code) {
    const CodonTable* const tables[2] = {&logW, &logRca};
    double sums[2] = {0.0, 0.0};
    double excludedShares = 0.0;
    const std::size_t whole =
        scoreCodons<2, false>(code.excludedCodonMask(), tables, sequence, sums, excludedShares, nullptr);
    const double count = scoredCodons(whole, excludedShares);
    return {std::exp(sums[0] / count), std::exp(sums[1] / count)};
}

ScorePair scoreSequence(const CodonTable& logW, const CodonTable& logRca, std::string_view sequence,
                        CodonCounts& counts, const GeneticCode& code) {
    ScoreSums sums;
    sums.add(logW, logRca, sequence, counts, code);
    return sums.scores();
}

void ScoreSums::add(const CodonTable& logWTable, const CodonTable& logRcaTable, std::string_view piece,
                    CodonCounts& counts, const GeneticCode& code) {
    const CodonTable* const tables[2] = {&logWTable, &logRcaTable};
    double sums[2] = {logW, logRca};
    codons += scoreCodons<2, true>(code.excludedCodonMask(), tables, piece, sums, excludedShares, &counts);
    logW = sums[0];
    logRca = sums[1];
}

ScorePair ScoreSums::scores() const {
    const double count = scoredCodons(codons, excludedShares);
    return {std::exp(logW / count), std::exp(logRca / count)};
}

}  // namespace quorvane
