#include "stats/genetic_code.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "stats/cai.h"
#include "synonymous_families.h"
#include "example_sets.h"

namespace quorvane {
namespace {

using Codons = std::vector<std::string>;

Codons codonTexts(std::span<const CodonIndex> codons) {
    Codons texts;
    for (const CodonIndex codon : codons) texts.push_back(indexToCodon(codon));
    return texts;
}

Codons codonTexts(std::uint64_t mask) {
    Codons texts;
    for (CodonIndex codon = 0; codon < 64; ++codon) {
        if ((mask >> codon) & 1u) texts.push_back(indexToCodon(codon));
    }
    return texts;
}

const GeneticCode& code(int id) {
    const GeneticCode* found = geneticCode(id);
    if (found == nullptr) throw std::runtime_error("no genetic code " + std::to_string(id));
    return *found;
}

// The family of `aminoAcid`, or an empty list when it has none.
Codons familyOf(const GeneticCode& table, char aminoAcid) {
    for (int i = 0; i < table.familyCount(); ++i) {
        if (table.family(i).aminoAcid == aminoAcid) return codonTexts(table.family(i).codons);
    }
    return {};
}

// One line of the Biopython fixture (see make_fixture.py beside it).
struct BiopythonTable {
    int id = 0;
    std::string letters;  // codons AAA..TTT, i.e. by CodonIndex
    std::set<std::string> stops;
};

std::vector<BiopythonTable> readBiopythonTables() {
    std::ifstream in(QUORVANE_FIXTURES "/genetic_codes/genetic_codes.txt");
    EXPECT_TRUE(in) << "missing fixture genetic_codes.txt";
    std::vector<BiopythonTable> tables;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        BiopythonTable table;
        std::string stops;
        fields >> table.id >> table.letters >> stops;
        std::istringstream stopList(stops);
        for (std::string codon; std::getline(stopList, codon, ',');) {
            if (codon != "-") table.stops.insert(codon);
        }
        tables.push_back(table);
    }
    return tables;
}

TEST(GeneticCodeTable, IdsFollowNcbiNumberingWithItsGaps) {
    const std::vector<int> expected{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16,
                                    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
    EXPECT_EQ(std::vector<int>(geneticCodeIds().begin(), geneticCodeIds().end()), expected);
    EXPECT_EQ(geneticCodeIdsText(), "1-6, 9-16, 21-33");
    ASSERT_EQ(geneticCodes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(geneticCodes()[i].id(), expected[i]);
        EXPECT_EQ(geneticCode(expected[i]), &geneticCodes()[i]);
        EXPECT_FALSE(geneticCodes()[i].name().empty());
    }
    for (const int missing : {INT_MIN, -1, 0, 7, 8, 17, 18, 19, 20, 34, 1000}) {
        EXPECT_EQ(geneticCode(missing), nullptr) << missing;
    }
    EXPECT_EQ(&standardGeneticCode(), geneticCode(1));

    const std::map<int, std::string_view> names{
        {1, "Standard"},
        {4, "Mold Mitochondrial; Protozoan Mitochondrial; Coelenterate Mitochondrial; Mycoplasma; Spiroplasma"},
        {11, "Bacterial, Archaeal and Plant Plastid"},
        {24, "Rhabdopleuridae Mitochondrial"},
        {33, "Cephalodiscidae Mitochondrial"},
    };
    for (const auto& [id, name] : names) EXPECT_EQ(code(id).name(), name) << id;
}

// Every table's letters against Biopython's, codon by codon in our index order,
// so both the typed NCBI strings and their reordering from NCBI's T, C, A, G
// order are checked.
TEST(GeneticCodeTable, LettersAgreeWithBiopython) {
    const std::vector<BiopythonTable> tables = readBiopythonTables();
    std::vector<int> ids;
    for (const BiopythonTable& table : tables) ids.push_back(table.id);
    EXPECT_EQ(ids, std::vector<int>(geneticCodeIds().begin(), geneticCodeIds().end()));

    for (const BiopythonTable& table : tables) {
        ASSERT_EQ(table.letters.size(), 64u) << table.id;
        const GeneticCode& ours = code(table.id);
        for (CodonIndex codon = 0; codon < 64; ++codon) {
            EXPECT_EQ(ours.aminoAcid(codon), table.letters[static_cast<std::size_t>(codon)])
                << "table " << table.id << " codon " << indexToCodon(codon);
        }
        EXPECT_EQ(std::string(ours.aminoAcids().begin(), ours.aminoAcids().end()), table.letters) << table.id;
    }
}

// Biopython lists as stops, besides the '*' codons, the codons that NCBI marks
// as stops in some contexts but translates as amino acids (tables 27, 28, 31).
// We follow NCBI's amino-acid string: those codons are amino acids, not stops.
TEST(GeneticCodeTable, StopsAgreeWithBiopythonSaveTheContextDependentOnes) {
    const std::map<int, std::set<std::string>> contextDependent{
        {27, {"TGA"}},
        {28, {"TAA", "TAG", "TGA"}},
        {31, {"TAA", "TAG"}},
    };
    for (const BiopythonTable& table : readBiopythonTables()) {
        const GeneticCode& ours = code(table.id);
        std::set<std::string> stops;
        for (CodonIndex codon = 0; codon < 64; ++codon) {
            EXPECT_EQ(ours.isStop(codon), ((ours.stopCodonMask() >> codon) & 1u) != 0);
            if (ours.isStop(codon)) stops.insert(indexToCodon(codon));
        }
        const auto extra = contextDependent.find(table.id);
        if (extra != contextDependent.end()) {
            for (const std::string& codon : extra->second) {
                EXPECT_FALSE(ours.isStop(codonToIndex(codon))) << table.id << " " << codon;
                stops.insert(codon);
            }
        }
        EXPECT_EQ(stops, table.stops) << table.id;
    }
    for (const int id : {27, 28, 31}) EXPECT_EQ(code(id).stopCodonMask(), 0u) << id;
}

TEST(GeneticCodeDerived, ExcludedCodonsAreTheStopsAndTheSingleCodons) {
    const struct {
        int id;
        Codons excluded;
        Codons single;
    } cases[] = {
        {1, {"ATG", "TAA", "TAG", "TGA", "TGG"}, {"ATG", "TGG"}},
        {11, {"ATG", "TAA", "TAG", "TGA", "TGG"}, {"ATG", "TGG"}},
        // ATA joins ATG as Met and TGA joins TGG as Trp; AGA and AGG stop.
        {2, {"AGA", "AGG", "TAA", "TAG"}, {}},
        // TGA is Trp: TGG is no longer a single codon.
        {4, {"ATG", "TAA", "TAG"}, {"ATG"}},
        {3, {"TAA", "TAG"}, {}},
        // One stop codon, excluded though it forms no family.
        {6, {"ATG", "TGA", "TGG"}, {"ATG", "TGG"}},
        // TGA is Gly.
        {25, {"ATG", "TAA", "TAG", "TGG"}, {"ATG", "TGG"}},
        // No stop at all in NCBI's amino-acid string.
        {27, {"ATG"}, {"ATG"}},
    };
    for (const auto& c : cases) {
        const GeneticCode& table = code(c.id);
        EXPECT_EQ(codonTexts(table.excludedCodonMask()), c.excluded) << c.id;
        EXPECT_EQ(codonTexts(table.singleCodons()), c.single) << c.id;
        for (CodonIndex codon = 0; codon < 64; ++codon) {
            EXPECT_EQ(table.isExcluded(codon), ((table.excludedCodonMask() >> codon) & 1u) != 0);
        }
    }
    EXPECT_EQ(code(1).excludedCodonMask(), kExcludedCodonMask);
    EXPECT_EQ(code(11).excludedCodonMask(), kExcludedCodonMask);
}

TEST(GeneticCodeDerived, FamilyOfAnAminoAcid) {
    const struct {
        int id;
        char aminoAcid;
        Codons family;  // empty: no family
    } cases[] = {
        {1, 'L', {"CTA", "CTC", "CTG", "CTT", "TTA", "TTG"}},
        {1, 'R', {"AGA", "AGG", "CGA", "CGC", "CGG", "CGT"}},
        {1, '*', {"TAA", "TAG", "TGA"}},
        {1, 'M', {}},
        {1, 'W', {}},
        {4, 'W', {"TGA", "TGG"}},
        {2, 'M', {"ATA", "ATG"}},
        {2, 'R', {"CGA", "CGC", "CGG", "CGT"}},
        {2, '*', {"AGA", "AGG", "TAA", "TAG"}},
        {3, 'T', {"ACA", "ACC", "ACG", "ACT", "CTA", "CTC", "CTG", "CTT"}},
        {3, 'L', {"TTA", "TTG"}},
        {5, 'S', {"AGA", "AGC", "AGG", "AGT", "TCA", "TCC", "TCG", "TCT"}},
        {6, 'Q', {"CAA", "CAG", "TAA", "TAG"}},
        {6, '*', {}},
        {9, 'N', {"AAA", "AAC", "AAT"}},
        {16, 'L', {"CTA", "CTC", "CTG", "CTT", "TAG", "TTA", "TTG"}},
        {23, '*', {"TAA", "TAG", "TGA", "TTA"}},
        {24, 'K', {"AAA", "AAG", "AGG"}},
        {26, 'A', {"CTG", "GCA", "GCC", "GCG", "GCT"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(familyOf(code(c.id), c.aminoAcid), c.family) << c.id << " " << c.aminoAcid;
    }
}

// In every table each codon whose letter has two or more codons is in exactly
// one family, the family of its letter; every other codon is a lone stop or a
// single codon. Families run in order of their lowest codon, members ascending.
TEST(GeneticCodeDerived, FamiliesPartitionTheSharedCodonsInAscendingOrder) {
    for (const GeneticCode& table : geneticCodes()) {
        std::map<char, int> letterCount;
        for (const char letter : table.aminoAcids()) ++letterCount[letter];

        std::array<int, 64> seen{};
        std::set<char> familyLetters;
        CodonIndex previousFirst = -1;
        for (int i = 0; i < table.familyCount(); ++i) {
            const CodonFamily family = table.family(i);
            ASSERT_GE(family.codons.size(), 2u) << table.id();
            EXPECT_TRUE(familyLetters.insert(family.aminoAcid).second) << table.id();
            EXPECT_GT(family.codons.front(), previousFirst) << table.id();
            previousFirst = family.codons.front();
            for (std::size_t k = 0; k < family.codons.size(); ++k) {
                if (k > 0) {
                    EXPECT_LT(family.codons[k - 1], family.codons[k]) << table.id();
                }
                EXPECT_EQ(table.aminoAcid(family.codons[k]), family.aminoAcid) << table.id();
                ++seen[static_cast<std::size_t>(family.codons[k])];
            }
        }
        std::uint64_t singles = 0;
        for (const CodonIndex codon : table.singleCodons()) singles |= std::uint64_t{1} << codon;
        for (CodonIndex codon = 0; codon < 64; ++codon) {
            const char letter = table.aminoAcid(codon);
            const bool shared = letterCount[letter] >= 2;
            EXPECT_EQ(seen[static_cast<std::size_t>(codon)], shared ? 1 : 0) << table.id() << " " << codon;
            EXPECT_EQ(((singles >> codon) & 1u) != 0, !shared && letter != '*') << table.id() << " " << codon;
        }
        EXPECT_EQ(table.excludedCodonMask(), table.stopCodonMask() | singles) << table.id();
    }
}

// Tables 1 and 11 give the families written out by hand in
// cai/synonymous_families.h, member for member. Their order differs (the hand
// list runs by amino-acid name), which does not matter: the families are
// disjoint and each codon's log(w) reads only its own family's frequencies.
TEST(GeneticCodeStandard, FamiliesAreTheScoringFamilies) {
    const std::map<std::string_view, char> letters{
        {"Ala", 'A'}, {"Arg", 'R'}, {"Asn", 'N'}, {"Asp", 'D'}, {"Cys", 'C'}, {"Glu", 'E'}, {"Gln", 'Q'},
        {"Gly", 'G'}, {"His", 'H'}, {"Ile", 'I'}, {"Leu", 'L'}, {"Lys", 'K'}, {"Phe", 'F'}, {"Pro", 'P'},
        {"Ser", 'S'}, {"Thr", 'T'}, {"Tyr", 'Y'}, {"Val", 'V'}, {"Stop", '*'},
    };
    for (const int id : {1, 11}) {
        const GeneticCode& table = code(id);
        ASSERT_EQ(static_cast<std::size_t>(table.familyCount()), synonymousFamilies.size()) << id;
        for (const SynonymousFamily& existing : synonymousFamilies) {
            EXPECT_EQ(familyOf(table, letters.at(existing.aminoAcid)), codonTexts(existing.members()))
                << id << " " << existing.aminoAcid;
        }
        EXPECT_EQ(codonTexts(table.singleCodons()), (Codons{indexToCodon(kCodonAtg), indexToCodon(kCodonTgg)}));
    }
}

// log(w) computed from the hand-written families of the standard code (each
// family's largest tally, ln(freq / largest), then 1.0 for ATG and TGG)
// equals computeLogW's under tables 1 and 11, bit for bit.
TEST(GeneticCodeStandard, DerivedFamiliesGiveTheSameLogW) {
    const AnalysisModel tallied = test::tallied(test::ribosomalGenes());
    CodonTable logW;
    logW.fill(std::numeric_limits<double>::quiet_NaN());
    for (const SynonymousFamily& family : synonymousFamilies) {
        std::array<double, 6> frequencies{};
        for (int k = 0; k < family.size; ++k) {
            frequencies[static_cast<std::size_t>(k)] = tallied.codonFreq[static_cast<std::size_t>(family.codons[static_cast<std::size_t>(k)])];
        }
        const double largest = familyMax(family.size, frequencies);
        for (const CodonIndex codon : family.members()) {
            const auto slot = static_cast<std::size_t>(codon);
            logW[slot] = std::log(tallied.codonFreq[slot] / largest);
        }
    }
    logW[kCodonAtg] = 1.0;
    logW[kCodonTgg] = 1.0;

    for (const int id : {1, 11}) {
        AnalysisModel model = tallied;
        computeLogW(model, code(id));
        for (std::size_t codon = 0; codon < 64; ++codon) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(logW[codon]), std::bit_cast<std::uint64_t>(model.logW[codon]))
                << id << " " << indexToCodon(static_cast<CodonIndex>(codon));
        }
    }
}

}  // namespace
}  // namespace quorvane
