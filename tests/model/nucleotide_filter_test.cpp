#include "model/nucleotide_filter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace quorvane {
namespace {

TEST(NucleotideFilter, PassesExactlyTheFifteenCodesInEitherCase) {
    const std::string_view codes = "ACGTBDHVYMWSRKN";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool upper = codes.find(c) != std::string_view::npos;
        const bool lower = byte >= 'a' && byte <= 'z' && codes.find(static_cast<char>(byte - 32)) != std::string_view::npos;
        char out = '?';
        const std::size_t kept = kNucleotideFilter.apply(&c, 1, &out);
        if (upper || lower) {
            EXPECT_EQ(kept, 1u) << "byte " << byte;
            EXPECT_EQ(out, upper ? c : static_cast<char>(byte - 32)) << "byte " << byte;
        } else {
            EXPECT_EQ(kept, 0u) << "byte " << byte;
        }
    }
}

TEST(NucleotideFilter, KeepsOrderAndDropsEverythingElse) {
    const std::string in = "acgu-NX*12 t\tUu.\r\xc3\xa9" "b";
    std::string out(in.size(), '\0');
    out.resize(kNucleotideFilter.apply(in.data(), in.size(), out.data()));
    EXPECT_EQ(out, "ACGNTB");
}

}  // namespace
}  // namespace quorvane
