#include "stats/codon_score.h"

#include <cmath>
#include <cstdint>

#include "stats/codon.h"

namespace quorvane {

namespace {

// One codon text with an ambiguity code or a refused letter: each expansion
// in list order either lowers C or adds its entry to every sum.
template <int N>
inline void scoreSlowCodon(const char* codon, const CodonTable* const (&tables)[N], double (&sums)[N],
                           std::int64_t& count) {
    // Lower-case texts expand like upper-case ones, but only the exact
    // upper-case texts of the five excluded codons are excluded, and the
    // expansions are always upper case: compare by index.
    CodonIndex list[64];
    const int n = expandCodonIndices(codon, list);
    for (int i = 0; i < n; ++i) {
        if (isExcludedCodon(list[i])) {
            --count;
        } else {
            for (int t = 0; t < N; ++t) sums[t] += (*tables[t])[list[i]];
        }
    }
}

template <int N>
inline void scoreCodons(const CodonTable* const (&tables)[N], std::string_view sequence, double (&sums)[N],
                        std::int64_t& count) {
    const std::size_t whole = sequence.size() / 3;
    count = static_cast<std::int64_t>(whole);
    const char* p = sequence.data();
    const char* const end = p + whole * 3;
    for (; p != end; p += 3) {
        const CodonIndex index = plainCodonIndex(p);
        if (index >= 0) {
            if (isExcludedCodon(index)) {
                --count;
            } else {
                for (int t = 0; t < N; ++t) sums[t] += (*tables[t])[index];
            }
        } else {
            scoreSlowCodon<N>(p, tables, sums, count);
        }
    }
}

}  // namespace

double codonTableScore(const CodonTable& table, std::string_view sequence) {
    const CodonTable* const tables[1] = {&table};
    double sums[1] = {0.0};
    std::int64_t count = 0;
    scoreCodons<1>(tables, sequence, sums, count);
    return std::exp(sums[0] / static_cast<double>(count));
}

ScorePair scoreSequence(const CodonTable& logW, const CodonTable& logRca, std::string_view sequence) {
    const CodonTable* const tables[2] = {&logW, &logRca};
    double sums[2] = {0.0, 0.0};
    std::int64_t count = 0;
    scoreCodons<2>(tables, sequence, sums, count);
    const double c = static_cast<double>(count);
    return {std::exp(sums[0] / c), std::exp(sums[1] / c)};
}

}  // namespace quorvane
