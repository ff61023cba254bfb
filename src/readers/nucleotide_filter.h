#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane {

// The 15 IUPAC nucleotide codes. A byte passes when its upper-case form
// (ASCII a-z only) is one of them; it is stored upper case. U (RNA) passes
// as T, so that an RNA sequence reads as the DNA it copies.
inline constexpr char kNucleotideLetters[] = "ACGTBDHVYMWSRKN";

struct NucleotideFilter {
    // Upper-case letter for a byte that passes, 0 for one that is dropped.
    std::array<char, 256> map{};
    // 1 for a byte that is dropped and is not white space: a dropped letter.
    std::array<unsigned char, 256> droppedLetter{};

    constexpr NucleotideFilter() {
        for (const char* letter = kNucleotideLetters; *letter != '\0'; ++letter) {
            const auto upper = static_cast<unsigned char>(*letter);
            map[upper] = *letter;
            map[upper + ('a' - 'A')] = *letter;
        }
        map['U'] = 'T';
        map['u'] = 'T';
        for (std::size_t byte = 0; byte < 256; ++byte) droppedLetter[byte] = map[byte] == 0 ? 1 : 0;
        for (const char space : {' ', '\t', '\r', '\n', '\v', '\f'}) droppedLetter[static_cast<unsigned char>(space)] = 0;
    }

    struct Filtered {
        std::size_t kept;            // bytes written to `out`
        std::size_t droppedLetters;  // bytes dropped that are not white space
    };

    // The same over several lines at once: their line feeds (and any other
    // white space) are dropped too, and the bytes dropped that are not white
    // space are counted. `out` must have room for n bytes.
    //
    // What it computes: byte by byte, in order, each byte that passes is
    // written to `out` as its upper-case letter (`map`), and each byte
    // dropped that is not white space is counted (`droppedLetter`), as
    // filterBytes does.
    //
    // How: 16 bytes at a time where SSE2 is there. A block of nothing but
    // upper-case A, C, G and T passes as it is, so it is copied whole; a
    // block of those letters and one line feed is copied less the line feed;
    // any other block, and the last bytes, go byte by byte.
    Filtered applyLines(const char* in, std::size_t n, char* out) const {
        char* const start = out;
        std::size_t dropped = 0;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i lineFeed = _mm_set1_epi8('\n');
        while (i + 16 <= n) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const unsigned plainBits = plainBases(block);
            if (plainBits == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
                out += 16;
                i += 16;
                continue;
            }
            // One line feed among plain letters, as at the end of nearly
            // every sequence line: the block is stored whole, then the 16
            // bytes after the line feed over it from the line feed's place.
            // The second load ends within the 32 bytes from `i`; the stores
            // end before the input's place, so within `out`'s n bytes.
            const unsigned feedBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
            if ((plainBits | feedBits) == 0xFFFF && (feedBits & (feedBits - 1)) == 0 && i + 32 <= n) {
                const unsigned at = static_cast<unsigned>(std::countr_zero(feedBits));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + at + 1)));
                out += 15;
                i += 16;
                continue;
            }
            out = filterBytes(in + i, 16, out, dropped);
            i += 16;
        }
#endif
        out = filterBytes(in + i, n - i, out, dropped);
        return {static_cast<std::size_t>(out - start), dropped};
    }

    // Writes the passing bytes of [in, in + n) to out; returns how many.
    // `out` must have room for n bytes.
    std::size_t apply(const char* in, std::size_t n, char* out) const { return applyLines(in, n, out).kept; }

private:
#if defined(__SSE2__)
    // Bit i set when byte i of the block is an upper-case A, C, G or T.
    static unsigned plainBases(__m128i block) {
        const __m128i plain = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('A')), _mm_cmpeq_epi8(block, _mm_set1_epi8('C'))),
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('G')), _mm_cmpeq_epi8(block, _mm_set1_epi8('T'))));
        return static_cast<unsigned>(_mm_movemask_epi8(plain));
    }
#endif

    char* filterBytes(const char* in, std::size_t n, char* out, std::size_t& dropped) const {
        for (std::size_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(in[i]);
            const char kept = map[byte];
            *out = kept;
            out += (kept != 0);
            dropped += droppedLetter[byte];
        }
        return out;
    }
};

inline constexpr NucleotideFilter kNucleotideFilter{};

}  // namespace quorvane
