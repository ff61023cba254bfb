#include "synonymous_families.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quorvane {
namespace {

// The standard genetic code (NCBI table 1), one letter per codon in
// CodonIndex order (AAA, AAC, AAG, AAT, ACA, ...); "*" marks a stop.
constexpr std::string_view kStandardCode = "KNKNTTTTRSRSIIMIQHQHPPPPRRRRLLLLEDEDAAAAGGGGVVVV*Y*YSSSS*CWCLFLF";

TEST(SynonymousFamilies, AreTheStandardCodeWithoutMetAndTrp) {
    const std::string_view letters = "ARNDCEQGHILKFPSTYV*";  // the rows' amino acids, in order
    ASSERT_EQ(synonymousFamilies.size(), letters.size());

    int seen[64] = {};
    for (std::size_t row = 0; row < synonymousFamilies.size(); ++row) {
        const SynonymousFamily& family = synonymousFamilies[row];
        const char aminoAcid = letters[row];
        SCOPED_TRACE(family.aminoAcid);
        // Every codon of the amino acid, and nothing else, in increasing index.
        EXPECT_EQ(family.size, std::count(kStandardCode.begin(), kStandardCode.end(), aminoAcid));
        EXPECT_TRUE(std::is_sorted(family.members().begin(), family.members().end()));
        for (const CodonIndex codon : family.members()) {
            ASSERT_GE(codon, 0);
            ASSERT_LT(codon, 64);
            EXPECT_EQ(kStandardCode[static_cast<std::size_t>(codon)], aminoAcid) << codon;
            ++seen[codon];
        }
    }
    for (CodonIndex i = 0; i < 64; ++i) {
        EXPECT_EQ(seen[i], i == kCodonAtg || i == kCodonTgg ? 0 : 1) << i;
    }
}

}  // namespace
}  // namespace quorvane
