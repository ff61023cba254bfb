#include "stats/gene_composition.h"

#include <bit>
#include <limits>

namespace quorvane {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEncCeiling = 61.0;

// NCBI table 1 lists its codons with the bases in the order T, C, A, G.
constexpr AminoAcidCode makeStandardCode() {
    constexpr char kNcbiOrder[] = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
    constexpr int kNcbiPosition[4] = {2, 1, 3, 0};  // A, C, G, T
    AminoAcidCode code{};
    for (int index = 0; index < 64; ++index) {
        const int ncbi =
            16 * kNcbiPosition[index / 16] + 4 * kNcbiPosition[(index / 4) % 4] + kNcbiPosition[index % 4];
        code[static_cast<std::size_t>(index)] = kNcbiOrder[ncbi];
    }
    return code;
}

constexpr AminoAcidCode kStandardCode = makeStandardCode();

constexpr int gcLetters(int index) {
    int n = 0;
    for (int shift = 0; shift < 3; ++shift) {
        const int base = (index >> (2 * shift)) & 3;
        n += (base == 1 || base == 2) ? 1 : 0;
    }
    return n;
}

}  // namespace

const AminoAcidCode& standardAminoAcids() { return kStandardCode; }

GeneCompositionAccumulator::GeneCompositionAccumulator(const AminoAcidCode& aminoAcids) {
    // Group the sense codons by amino acid, in order of first appearance.
    std::array<char, kMaxFamilies> letters{};
    std::array<std::uint64_t, kMaxFamilies> masks{};
    for (int index = 0; index < 64; ++index) {
        const char aminoAcid = aminoAcids[static_cast<std::size_t>(index)];
        if (aminoAcid == '*') continue;
        int family = 0;
        while (family < familyCount_ && letters[static_cast<std::size_t>(family)] != aminoAcid) ++family;
        if (family == familyCount_) {
            letters[static_cast<std::size_t>(family)] = aminoAcid;
            ++familyCount_;
        }
        masks[static_cast<std::size_t>(family)] |= std::uint64_t{1} << index;
        ++families_[static_cast<std::size_t>(family)].size;
    }
    int next = 0;
    for (int family = 0; family < familyCount_; ++family) {
        Family& f = families_[static_cast<std::size_t>(family)];
        f.first = next;
        for (std::uint64_t mask = masks[static_cast<std::size_t>(family)]; mask != 0; mask &= mask - 1) {
            codons_[static_cast<std::size_t>(next++)] = static_cast<std::uint8_t>(std::countr_zero(mask));
        }
        if (f.size == 1) {
            ++singleCodonAminoAcids_;
        } else {
            ++aminoAcidsOfSize_[static_cast<std::size_t>(f.size)];
        }
    }
    for (int size = 2; size <= 64; ++size) {
        const int ofSize = aminoAcidsOfSize_[static_cast<std::size_t>(size)];
        if (ofSize == 0) continue;
        if (size == 3) classOfThree_ = classCount_;
        classes_[static_cast<std::size_t>(classCount_++)] = {size, ofSize};
    }
    for (int family = 0; family < familyCount_; ++family) {
        Family& f = families_[static_cast<std::size_t>(family)];
        for (int c = 0; c < classCount_; ++c) {
            if (classes_[static_cast<std::size_t>(c)].size == f.size) f.sizeClass = c;
        }
    }
    for (int family = 0; family < familyCount_; ++family) {
        const Family& f = families_[static_cast<std::size_t>(family)];
        for (int j = f.first; j < f.first + f.size; ++j) {
            const int index = codons_[static_cast<std::size_t>(j)];
            const int third = index & 3;
            const bool gcThird = f.size > 1 && (third == 1 || third == 2);
            packedWeights_[static_cast<std::size_t>(j)] =
                static_cast<std::uint64_t>(gcLetters(index)) |
                (static_cast<std::uint64_t>(gcThird ? 1 : 0) << kFieldBits) | (std::uint64_t{1} << (2 * kFieldBits));
        }
    }
}

void GeneCompositionAccumulator::reset() {
    counts_.fill(0);
    codonCount_ = 0;
    ambiguous_ = 0;
    pendingSize_ = 0;
}

void GeneCompositionAccumulator::add(std::string_view letters) {
    const char* p = letters.data();
    const char* const end = p + letters.size();
    if (pendingSize_ > 0) {
        while (pendingSize_ < 3 && p != end) pending_[pendingSize_++] = *p++;
        if (pendingSize_ < 3) return;
        addCodon(pending_);
        pendingSize_ = 0;
    }
    const auto whole = static_cast<std::size_t>(end - p) / 3;
    const char* const wholeEnd = p + whole * 3;
    for (; p != wholeEnd; p += 3) addCodon(p);
    while (p != end) pending_[pendingSize_++] = *p++;
}

GeneComposition GeneCompositionAccumulator::finish() const { return compose(counts_, codonCount_, ambiguous_); }

GeneComposition GeneCompositionAccumulator::compose(const std::array<std::uint64_t, 64>& counts,
                                                    std::uint64_t codons, std::uint64_t ambiguous) const {
    GeneComposition result;
    result.codons = codons;
    result.ambiguousCodons = ambiguous;

    // The homozygosity F = (n * sum(p^2) - 1) / (n - 1) of every amino acid
    // with more than one codon seen n > 1 times, averaged within each class
    // of amino acids with the same number of codons. On the way, the G+C
    // letters of the sense codons, the G+C third positions of the synonymous
    // ones and the sense codons: while no sum can outgrow its field, one
    // product per codon gives all three.
    std::uint64_t packed = 0;
    std::uint64_t synonymous = 0;
    std::array<double, kMaxClasses> fSum{};
    std::array<int, kMaxClasses> fCount{};
    for (int family = 0; family < familyCount_; ++family) {
        const Family& f = families_[static_cast<std::size_t>(family)];
        std::uint64_t n = 0;
        std::uint64_t squares = 0;
        for (int j = f.first; j < f.first + f.size; ++j) {
            const auto k = static_cast<std::size_t>(j);
            const std::uint64_t c = counts[codons_[k]];
            n += c;
            squares += c * c;
            packed += c * packedWeights_[k];
        }
        if (f.size < 2) continue;
        synonymous += n;
        // F is 0 exactly when no codon occurs twice (n <= size): CodonW then
        // leaves the amino acid out, as it does one seen once or never.
        if (squares == n) continue;
        const auto dn = static_cast<double>(n);
        fSum[static_cast<std::size_t>(f.sizeClass)] += (static_cast<double>(squares) / dn - 1.0) / (dn - 1.0);
        ++fCount[static_cast<std::size_t>(f.sizeClass)];
    }
    std::uint64_t gc = packed & kFieldMask;
    std::uint64_t gc3 = (packed >> kFieldBits) & kFieldMask;
    std::uint64_t sense = packed >> (2 * kFieldBits);
    if (codons >= kPackedCodonLimit) {
        const int senseCodons = families_[static_cast<std::size_t>(familyCount_ - 1)].first +
                                families_[static_cast<std::size_t>(familyCount_ - 1)].size;
        gc = 0;
        gc3 = 0;
        sense = 0;
        for (int j = 0; j < senseCodons; ++j) {
            const auto k = static_cast<std::size_t>(j);
            const std::uint64_t c = counts[codons_[k]];
            gc += c * (packedWeights_[k] & kFieldMask);
            gc3 += c * ((packedWeights_[k] >> kFieldBits) & kFieldMask);
            sense += c * (packedWeights_[k] >> (2 * kFieldBits));
        }
    }
    const std::uint64_t letters = 3 * sense;
    if (letters > 0) result.gc = static_cast<double>(gc) / static_cast<double>(letters);
    if (synonymous > 0) result.gc3s = static_cast<double>(gc3) / static_cast<double>(synonymous);

    std::array<double, kMaxClasses> fAverage{};
    for (int c = 0; c < classCount_; ++c) {
        const auto k = static_cast<std::size_t>(c);
        fAverage[k] = fCount[k] > 0 ? fSum[k] / fCount[k] : kNaN;
    }
    // A lone three-codon amino acid (Ile in the standard code) that the gene
    // lacks takes the mean of the two- and four-codon classes.
    if (classOfThree_ >= 0) {
        const auto three = static_cast<std::size_t>(classOfThree_);
        if (classes_[three].aminoAcids == 1 && fCount[three] == 0) {
            const auto averageOfSize = [&](int size) {
                for (int c = 0; c < classCount_; ++c) {
                    if (classes_[static_cast<std::size_t>(c)].size == size) return fAverage[static_cast<std::size_t>(c)];
                }
                return kNaN;
            };
            fAverage[three] = (averageOfSize(2) + averageOfSize(4)) / 2.0;
        }
    }

    double enc = singleCodonAminoAcids_;
    for (int c = 0; c < classCount_; ++c) {
        const auto k = static_cast<std::size_t>(c);
        enc += classes_[k].aminoAcids / fAverage[k];
    }
    // CodonW's bound, kept for codes with fewer or more sense codons too.
    if (enc > kEncCeiling) enc = kEncCeiling;
    result.enc = enc;
    return result;
}

GeneComposition geneComposition(std::string_view sequence, const AminoAcidCode& aminoAcids) {
    GeneCompositionAccumulator accumulator(aminoAcids);
    accumulator.add(sequence);
    return accumulator.finish();
}

}  // namespace quorvane
