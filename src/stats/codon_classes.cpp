#include "stats/codon_classes.h"

#include <string_view>

namespace quorvane {

namespace {

struct StartLine {
    int id;
    std::string_view starts;  // NCBI's starts line: codons in NCBI's order (T, C, A, G)
};

// NCBI's starts lines ("M": the codon may start a gene; the other marks,
// stops among them, do not matter here).
//
//        Base1  TTTTTTTTTTTTTTTTCCCCCCCCCCCCCCCCAAAAAAAAAAAAAAAAGGGGGGGGGGGGGGGG
//        Base2  TTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGG
//        Base3  TCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAG
constexpr StartLine kStartLines[] = {
    {1, "---M---------------M---------------M----------------------------"},
    {2, "--------------------------------MMMM---------------M------------"},
    {3, "----------------------------------MM---------------M------------"},
    {4, "--MM---------------M------------MMMM---------------M------------"},
    {5, "---M----------------------------MMMM---------------M------------"},
    {6, "-----------------------------------M----------------------------"},
    {9, "-----------------------------------M---------------M------------"},
    {10, "-----------------------------------M----------------------------"},
    {11, "---M---------------M------------MMMM---------------M------------"},
    {12, "-------------------M---------------M----------------------------"},
    {13, "---M------------------------------MM---------------M------------"},
    {14, "-----------------------------------M----------------------------"},
    {15, "-----------------------------------M----------------------------"},
    {16, "-----------------------------------M----------------------------"},
    {21, "-----------------------------------M---------------M------------"},
    {22, "-----------------------------------M----------------------------"},
    {23, "--------------------------------M--M---------------M------------"},
    {24, "---M---------------M---------------M---------------M------------"},
    {25, "---M-------------------------------M---------------M------------"},
    {26, "-------------------M---------------M----------------------------"},
    {27, "-----------------------------------M----------------------------"},
    {28, "-----------------------------------M----------------------------"},
    {29, "-----------------------------------M----------------------------"},
    {30, "-----------------------------------M----------------------------"},
    {31, "-----------------------------------M----------------------------"},
    {32, "---M---------------M------------MMMM---------------M------------"},
    {33, "---M---------------M---------------M---------------M------------"},
};

constexpr std::uint64_t kAtgBit = std::uint64_t{1} << kCodonAtg;

constexpr std::uint64_t startMask(std::string_view starts) {
    // NCBI numbers its bases T=0, C=1, A=2, G=3; ours are A=0, C=1, G=2, T=3.
    constexpr int kOurBase[4] = {3, 1, 0, 2};
    std::uint64_t mask = kAtgBit;
    for (int ncbi = 0; ncbi < 64; ++ncbi) {
        if (starts[static_cast<std::size_t>(ncbi)] != 'M') continue;
        const int codon = 16 * kOurBase[ncbi / 16] + 4 * kOurBase[(ncbi / 4) % 4] + kOurBase[ncbi % 4];
        mask |= std::uint64_t{1} << codon;
    }
    return mask;
}

static_assert(startMask(kStartLines[8].starts) ==
              (kAtgBit | std::uint64_t{1} << 46 /* GTG */ | std::uint64_t{1} << 62 /* TTG */ |
               std::uint64_t{1} << 30 /* CTG */ | std::uint64_t{1} << 15 /* ATT */ | std::uint64_t{1} << 13 /* ATC */ |
               std::uint64_t{1} << 12 /* ATA */));

}  // namespace

std::uint64_t growthStartCodons(int id) {
    if (id == 1) id = 11;
    for (const StartLine& line : kStartLines) {
        if (line.id == id) return startMask(line.starts);
    }
    return kAtgBit;
}

CodonClasses growthCodonClasses(const GeneticCode& code) {
    CodonClasses classes;
    classes.startCodons = growthStartCodons(code.id());
    // Class numbers by first appearance: the start class, then the stops,
    // then the amino acids in the order of their lowest codon.
    std::array<int, 128> letterClass{};
    letterClass.fill(-1);
    const auto classFor = [&](char key) {
        int& number = letterClass[static_cast<unsigned char>(key) & 127u];
        if (number < 0) number = classes.count++;
        return static_cast<std::uint8_t>(number);
    };
    // A key that no amino acid letter can be: the start class.
    constexpr char kStartKey = '^';
    classFor(kStartKey);
    for (CodonIndex codon = 0; codon < kCodonCount; ++codon) {
        const auto k = static_cast<std::size_t>(codon);
        const char aminoAcid = code.aminoAcid(codon);
        const bool start = classes.isStart(codon);
        classes.aminoAcid[k] = aminoAcid;
        classes.groupedAminoAcid[k] = start ? 'M' : aminoAcid;
        classes.classOf[k] = classFor(start ? kStartKey : aminoAcid);
        ++classes.size[classes.classOf[k]];
    }
    return classes;
}

}  // namespace quorvane
