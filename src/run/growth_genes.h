#pragma once

#include <array>
#include <string_view>

namespace quorvane {

// Which genes the growth statistics take as highly expressed.
enum class GrowthGenes {
    // The ribosomal proteins as the annotation reference takes them
    // (classifyHeader): their names and nothing more, no enzymes named after
    // them; pseudo genes left out.
    Strict,
    // Any header holding "ribosomal protein" in any case: the rule the
    // published statistics were computed with. It misses "ribosomal subunit
    // protein" and takes enzymes such as "ribosomal protein L11
    // methyltransferase".
    Grodon,
};

inline constexpr std::array<GrowthGenes, 2> kGrowthGeneRules{GrowthGenes::Strict, GrowthGenes::Grodon};

// "strict", "grodon".
[[nodiscard]] std::string_view growthGenesName(GrowthGenes rule);

// Whether the FASTA header (name and description) names a highly expressed
// gene under `rule`. Safe to call from several threads at once.
[[nodiscard]] bool isHighlyExpressed(std::string_view header, GrowthGenes rule);

}  // namespace quorvane
