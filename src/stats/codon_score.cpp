#include "stats/codon_score.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "stats/codon.h"

namespace quorvane {

namespace {

// C: whole codons less the shares of the excluded expansions.
inline double scoredCodons(std::uint64_t whole, double excludedShares) {
    return static_cast<double>(whole) - excludedShares;
}

// The first two letters of a codon, read as one 16-bit word, and the third
// letter, to their parts of the byte offset of the codon's count (8 x its
// index); kNotPlain for a letter other than A, C, G, T in either case. The
// sum of the two parts is an offset, or kNotPlain or more: one test checks a
// codon's letters (or two codons', on their offsets or-ed).
constexpr std::uint16_t kNotPlain = 0x8000;
constexpr std::size_t kPlainOffsetEnd = 8 * kCodonCount;
// Below this, every whole number is a double and adding 1.0 to one is exact.
constexpr double kWholeSharesEnd = 0x1p52;

struct PairOffsets {
    std::uint16_t value[1u << 16];
    constexpr PairOffsets() : value{} {
        for (unsigned first = 0; first < 256; ++first) {
            for (unsigned second = 0; second < 256; ++second) {
                const unsigned b0 = kBaseNumbers.value[first];
                const unsigned b1 = kBaseNumbers.value[second];
                const unsigned word =
                    std::endian::native == std::endian::little ? first | second << 8 : first << 8 | second;
                value[word] = static_cast<std::uint16_t>((b0 | b1) < 4 ? 8 * (16 * b0 + 4 * b1) : kNotPlain);
            }
        }
    }
};
constexpr PairOffsets kPairOffsets{};

struct ThirdOffsets {
    std::uint16_t value[256];
    constexpr ThirdOffsets() : value{} {
        for (unsigned letter = 0; letter < 256; ++letter) {
            const unsigned b = kBaseNumbers.value[letter];
            value[letter] = static_cast<std::uint16_t>(b < 4 ? 8 * b : kNotPlain);
        }
    }
};
constexpr ThirdOffsets kThirdOffsets{};

}  // namespace

CodonScorer::CodonScorer(const CodonTable& logW, const CodonTable& logRca, const GeneticCode& code)
    : CodonScorer(logW, logRca, code, 0) {}

CodonScorer::CodonScorer(const CodonTable& logW, const CodonTable& logRca, const GeneticCode& code,
                         std::uint64_t alsoExcluded) {
    for (CodonIndex i = 0; i < kCodonCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (code.isExcluded(i) || ((alsoExcluded >> k) & 1u) != 0) {
            entries_[k] = {-0.0, -0.0, 1.0, 0.0};
            excludedIndices_[static_cast<std::size_t>(excludedCodons_++)] = static_cast<std::uint8_t>(i);
        } else {
            entries_[k] = {logW[k], logRca[k], -0.0, 0.0};
        }
    }
}

void CodonScorer::add(ScoreSums& sums, std::string_view piece, CodonCounts& counts) const {
    addCodons<false>(sums, piece, counts, nullptr);
}

template <bool kPairs>
void CodonScorer::addCodons(ScoreSums& sums, std::string_view piece, CodonCounts& counts,
                            CodonPairCounts* pairs) const {
    // What it computes: codon by codon through the piece, in order, a plain
    // codon adds its two entries to S of the CAI and of the RCA, or, when it
    // is excluded (a stop or a single codon), 1 to E; a codon with any other
    // letter adds its expansions' shares (addAmbiguous). Each plain codon is
    // counted in counts.plain, each other one in counts.ambiguous.
    //
    // How: a codon's letters are looked up as one 16-bit pair and a third
    // byte (offsetOf), two codons a step while they are plain, and E takes
    // the excluded codons of such a run all at once; the sums come out the
    // same, to the bit, as the codon-by-codon reading above.
    //
    // A plain codon has a share of exactly 1: E gains 1.0 per excluded codon
    // and each entry is added unscaled, as 1.0 x entry is the entry itself.
    double logW = sums.logW;
    double logRca = sums.logRca;
    double excluded = sums.excludedShares;
    const std::size_t whole = piece.size() / 3;
    const char* p = piece.data();
    const char* const end = p + whole * 3;
    // The byte offset of a plain codon's count (8 x its index), or
    // kPlainOffsetEnd or more for any other codon text.
    const auto offsetOf = [](const char* codon) {
        std::uint16_t pair;
        std::memcpy(&pair, codon, sizeof pair);
        return std::size_t{kPairOffsets.value[pair]} + kThirdOffsets.value[static_cast<unsigned char>(codon[2])];
    };
    // Byte offsets, so that neither address needs the index shifted.
    const auto countPlain = [&](std::size_t offset) -> const Entry& {
        ++*reinterpret_cast<std::uint64_t*>(reinterpret_cast<char*>(counts.plain.data()) + offset);
        return *reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(entries_.data()) + 4 * offset);
    };
    // The pairs: the previous plain codon's offset, or kPlainOffsetEnd
    // (whose row is the last 64 entries, no pair) when there is none. A
    // pair's entry is at 64 x the first's offset + the second's, in bytes.
    std::size_t previous = kPlainOffsetEnd;
    const auto countPair = [&](std::size_t offset) {
        if constexpr (kPairs) {
            ++*reinterpret_cast<std::uint64_t*>(reinterpret_cast<char*>(pairs->data()) + (previous << 6) + offset);
            previous = offset;
        }
    };
    // While E is a whole number, adding 1.0 for each excluded codon is exact
    // in any order: plain codons then leave E alone, and it gains the number
    // of excluded codons counted meanwhile, up to the first codon of another
    // kind (whose share may not be whole).
    if (excluded >= 0.0 && excluded < kWholeSharesEnd &&
        static_cast<double>(static_cast<std::uint64_t>(excluded)) == excluded) {
        const std::uint64_t before = excludedCount(counts);
        // Two codons a step, checked at once (an offset of another kind of
        // codon text has a bit that no plain one has); the rest, and a pair
        // that is not plain, go one by one below.
        for (; end - p >= 6; p += 6) {
            const std::size_t first = offsetOf(p);
            const std::size_t second = offsetOf(p + 3);
            if ((first | second) >= kPlainOffsetEnd) break;
            const Entry& firstEntry = countPlain(first);
            logW += firstEntry.logW;
            logRca += firstEntry.logRca;
            const Entry& secondEntry = countPlain(second);
            logW += secondEntry.logW;
            logRca += secondEntry.logRca;
            countPair(first);
            countPair(second);
        }
        // Nothing is added when none came, so that a -0.0 stays as it was.
        if (const std::uint64_t gained = excludedCount(counts) - before; gained > 0) {
            excluded += static_cast<double>(gained);
        }
    }
    for (; p != end; p += 3) {
        const std::size_t offset = offsetOf(p);
        if (offset < kPlainOffsetEnd) [[likely]] {
            const Entry& entry = countPlain(offset);
            logW += entry.logW;
            logRca += entry.logRca;
            excluded += entry.excluded;
            countPair(offset);
        } else {
            if constexpr (kPairs) previous = kPlainOffsetEnd;
            // Passed and returned by value, so that the sums stay in registers.
            const Sums after = addAmbiguous(p, {logW, logRca, excluded});
            logW = after.logW;
            logRca = after.logRca;
            excluded = after.excluded;
            ++counts.ambiguous;
        }
    }
    sums.logW = logW;
    sums.logRca = logRca;
    sums.excludedShares = excluded;
    sums.codons += whole;
}

std::uint64_t CodonScorer::excludedCount(const CodonCounts& counts) const {
    std::uint64_t total = 0;
    for (int i = 0; i < excludedCodons_; ++i) total += counts.plain[excludedIndices_[static_cast<std::size_t>(i)]];
    return total;
}

// A codon text with an ambiguity code or a refused letter counts once, spread
// evenly over the n concrete codons it stands for: each expansion, in list
// order, either adds 1/n to E (an excluded codon) or 1/n of its entry to each
// S. A refused text adds nothing. The entries decide which, as for a plain
// codon: 1/n x 1.0 is 1/n, and 1/n x -0.0 is -0.0, which leaves a sum as it is.
CodonScorer::Sums CodonScorer::addAmbiguous(const char* codon, Sums sums) const {
    CodonIndex list[64];
    const int n = expandCodonIndices(codon, list);
    if (n == 0) return sums;
    const double share = 1.0 / n;
    for (int i = 0; i < n; ++i) {
        const Entry& entry = entries_[static_cast<std::size_t>(list[i])];
        sums.logW += share * entry.logW;
        sums.logRca += share * entry.logRca;
        sums.excluded += share * entry.excluded;
    }
    return sums;
}

ScorePair CodonScorer::score(std::string_view sequence, CodonCounts& counts) const {
    ScoreSums sums;
    add(sums, sequence, counts);
    return sums.scores();
}

ScorePair CodonScorer::score(std::string_view sequence, CodonCounts& counts, CodonPairCounts& pairs) const {
    ScoreSums sums;
    addCodons<true>(sums, sequence, counts, &pairs);
    return sums.scores();
}

ScorePair CodonScorer::score(std::string_view sequence) const {
    CodonCounts counts;
    return score(sequence, counts);
}

ScorePair ScoreSums::scores() const {
    const double count = scoredCodons(codons, excludedShares);
    return {std::exp(logW / count), std::exp(logRca / count)};
}

double codonTableScore(const CodonTable& table, std::string_view sequence, const GeneticCode& code) {
    return CodonScorer(table, table, code).score(sequence).cai;
}

ScorePair scoreSequence(const CodonTable& logW, const CodonTable& logRca, std::string_view sequence,
                        const GeneticCode& code) {
    return CodonScorer(logW, logRca, code).score(sequence);
}

ScorePair scoreSequence(const CodonTable& logW, const CodonTable& logRca, std::string_view sequence,
                        CodonCounts& counts, const GeneticCode& code) {
    return CodonScorer(logW, logRca, code).score(sequence, counts);
}

}  // namespace quorvane
