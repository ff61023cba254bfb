// expandCodon over any text, checked against a plain restatement of the
// IUPAC codes: each accepted letter (either case) stands for its bases in the
// order A, C, G, T; the list runs first position slowest. A refused text
// leaves the caller's list as it was. The index form must agree.

#include <array>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "stats/codon.h"

namespace {

using namespace quorvane;

std::string_view basesOf(char letter) {
    switch (letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter) {
        case 'A': return "A";
        case 'C': return "C";
        case 'G': return "G";
        case 'T': return "T";
        case 'R': return "AG";
        case 'Y': return "CT";
        case 'S': return "CG";
        case 'W': return "AT";
        case 'K': return "GT";
        case 'M': return "AC";
        case 'B': return "CGT";
        case 'D': return "AGT";
        case 'H': return "ACT";
        case 'V': return "ACG";
        case 'N': return "ACGT";
        default: return "";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> wanted;
    bool accepted = text.size() >= 3;
    if (accepted) {
        const std::string_view b0 = basesOf(text[0]), b1 = basesOf(text[1]), b2 = basesOf(text[2]);
        accepted = !b0.empty() && !b1.empty() && !b2.empty();
        for (const char x : b0) {
            for (const char y : b1) {
                for (const char z : b2) wanted.push_back({x, y, z});
            }
        }
    }

    const std::vector<std::string> before = {"left", "as", "it", "was"};
    std::vector<std::string> list = before;
    const bool result = expandCodon(text, list);
    QUORVANE_FUZZ_CHECK(result == accepted, "accepted or refused");
    QUORVANE_FUZZ_CHECK(list == (accepted ? wanted : before), "the expansion list");

    if (text.size() >= 3) {
        std::array<CodonIndex, 64> indices{};
        const int n = expandCodonIndices(text.data(), indices.data());
        QUORVANE_FUZZ_CHECK(n == static_cast<int>(wanted.size()) || (!accepted && n == 0), "index count");
        for (int i = 0; i < n; ++i) {
            QUORVANE_FUZZ_CHECK(indices[i] >= 0 && indices[i] < 64, "index range");
            QUORVANE_FUZZ_CHECK(indexToCodon(indices[i]) == wanted[i], "index order");
            QUORVANE_FUZZ_CHECK(codonToIndex(wanted[i]) == indices[i], "codonToIndex");
            QUORVANE_FUZZ_CHECK(isExcludedCodon(indices[i]) == isExcludedCodonText(wanted[i]), "excluded codons");
        }
    }
    return 0;
}
