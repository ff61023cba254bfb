#include "stats/codon_classes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using Codons = std::set<std::string>;

Codons startCodonsOf(int id) {
    Codons codons;
    const std::uint64_t mask = growthStartCodons(id);
    for (CodonIndex codon = 0; codon < 64; ++codon) {
        if ((mask >> codon) & 1u) codons.insert(indexToCodon(codon));
    }
    return codons;
}

// The classes as sets of codon texts, keyed by the letter of their first
// codon ("start" for the start class).
std::map<std::string, Codons> classesOf(const CodonClasses& classes) {
    std::map<int, Codons> byNumber;
    for (CodonIndex codon = 0; codon < 64; ++codon) {
        byNumber[classes.classOf[static_cast<std::size_t>(codon)]].insert(indexToCodon(codon));
    }
    std::map<std::string, Codons> named;
    for (const auto& [number, codons] : byNumber) {
        const CodonIndex first = codonToIndex(*codons.begin());
        const std::string name =
            classes.isStart(first) ? "start" : std::string(1, classes.aminoAcid[static_cast<std::size_t>(first)]);
        EXPECT_EQ(classes.size[static_cast<std::size_t>(number)], codons.size()) << name;
        named[name] = codons;
    }
    EXPECT_EQ(static_cast<int>(byNumber.size()), classes.count);
    return named;
}

// The bacterial code: every start codon joins ATG, isoleucine loses all its
// codons, leucine keeps four and valine three; stops and tryptophan stay.
TEST(CodonClasses, TheBacterialCodeGroupsItsStartCodonsWithAtg) {
    const auto classes = classesOf(growthCodonClasses(*geneticCode(11)));
    EXPECT_EQ(classes.at("start"), (Codons{"ATG", "GTG", "TTG", "CTG", "ATT", "ATC", "ATA"}));
    EXPECT_FALSE(classes.contains("I"));
    EXPECT_EQ(classes.at("L"), (Codons{"TTA", "CTT", "CTC", "CTA"}));
    EXPECT_EQ(classes.at("V"), (Codons{"GTT", "GTC", "GTA"}));
    EXPECT_EQ(classes.at("*"), (Codons{"TAA", "TAG", "TGA"}));
    EXPECT_EQ(classes.at("W"), (Codons{"TGG"}));
    EXPECT_EQ(classes.at("R").size(), 6u);
    EXPECT_EQ(classes.size(), 20u);  // 18 amino acids left, the starts and the stops
}

// The standard code counts with the bacterial code's starts.
TEST(CodonClasses, TheStandardCodeTakesTheStartsOfTheBacterialCode) {
    const CodonClasses standard = growthCodonClasses(standardGeneticCode());
    const CodonClasses bacterial = growthCodonClasses(*geneticCode(11));
    EXPECT_EQ(standard.startCodons, bacterial.startCodons);
    EXPECT_EQ(standard.classOf, bacterial.classOf);
    EXPECT_EQ(standard.groupedAminoAcid, bacterial.groupedAminoAcid);
}

// Other tables by their own starts line; a codon the code makes methionine
// but not a start (ATA in table 21) stays in a class of its own.
TEST(CodonClasses, OtherTablesByTheirOwnStarts) {
    struct Case {
        int id;
        Codons starts;
    };
    const Case cases[] = {
        {2, {"ATT", "ATC", "ATA", "ATG", "GTG"}},
        {4, {"TTA", "TTG", "CTG", "ATT", "ATC", "ATA", "ATG", "GTG"}},
        {6, {"ATG"}},
        {21, {"ATG", "GTG"}},
        {25, {"TTG", "ATG", "GTG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(startCodonsOf(c.id), c.starts);
        const auto classes = classesOf(growthCodonClasses(*geneticCode(c.id)));
        EXPECT_EQ(classes.at("start"), c.starts);
    }
    const auto trematode = classesOf(growthCodonClasses(*geneticCode(21)));
    EXPECT_EQ(trematode.at("M"), (Codons{"ATA"}));
    EXPECT_EQ(trematode.at("*"), (Codons{"TAA", "TAG"}));
    // Table 2's stops AGA and AGG join TAA and TAG.
    EXPECT_EQ(classesOf(growthCodonClasses(*geneticCode(2))).at("*"), (Codons{"AGA", "AGG", "TAA", "TAG"}));
}

TEST(CodonClasses, GroupedAminoAcidsCallEveryStartCodonMethionine) {
    const CodonClasses classes = growthCodonClasses(*geneticCode(11));
    for (const char* codon : {"TTG", "CTG", "ATT", "GTG", "ATG"}) {
        const auto k = static_cast<std::size_t>(codonToIndex(codon));
        EXPECT_EQ(classes.groupedAminoAcid[k], 'M') << codon;
    }
    EXPECT_EQ(classes.aminoAcid[static_cast<std::size_t>(codonToIndex("TTG"))], 'L');
    EXPECT_EQ(classes.aminoAcid[static_cast<std::size_t>(codonToIndex("ATT"))], 'I');
    EXPECT_EQ(classes.groupedAminoAcid[static_cast<std::size_t>(codonToIndex("TTA"))], 'L');
    EXPECT_EQ(classes.groupedAminoAcid[static_cast<std::size_t>(codonToIndex("TGA"))], '*');
}

}  // namespace
}  // namespace quorvane
