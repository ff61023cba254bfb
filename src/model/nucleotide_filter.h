#pragma once

#include <array>
#include <cstddef>

namespace quorvane {

// The 15 IUPAC nucleotide codes without U. A byte passes when its upper-case
// form (ASCII a-z only) is one of them; it is stored upper case.
inline constexpr char kNucleotideLetters[] = "ACGTBDHVYMWSRKN";

struct NucleotideFilter {
    // Upper-case letter for a byte that passes, 0 for one that is dropped.
    std::array<char, 256> map{};

    constexpr NucleotideFilter() {
        for (const char* letter = kNucleotideLetters; *letter != '\0'; ++letter) {
            const auto upper = static_cast<unsigned char>(*letter);
            map[upper] = *letter;
            map[upper + ('a' - 'A')] = *letter;
        }
    }

    // Writes the passing bytes of [in, in + n) to out; returns how many.
    // `out` must have room for n bytes.
    std::size_t apply(const char* in, std::size_t n, char* out) const {
        char* const start = out;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = map[static_cast<unsigned char>(in[i])];
            *out = c;
            out += (c != 0);
        }
        return static_cast<std::size_t>(out - start);
    }
};

inline constexpr NucleotideFilter kNucleotideFilter{};

}  // namespace quorvane
