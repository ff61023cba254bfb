#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvane {

// What the nucleotide filter dropped from one record's sequence lines, white
// space aside.
struct DroppedLetters {
    std::uint64_t total = 0;          // every byte dropped that is not white space
    std::uint64_t proteinLetters = 0; // E, F, I, J, L, O, P, Q, Z: letters of amino acids, never of nucleotides
    std::uint64_t gaps = 0;           // alignment gaps: "-" and "."
    std::uint64_t otherLetters = 0;   // X, "*" and every other byte

    DroppedLetters& operator+=(const DroppedLetters& other) {
        total += other.total;
        proteinLetters += other.proteinLetters;
        gaps += other.gaps;
        otherLetters += other.otherLetters;
        return *this;
    }
};

// Sorts the bytes of a piece of a sequence line that the filter did not keep.
class DroppedLetterCounter {
public:
    constexpr DroppedLetterCounter() {
        for (const char c : std::string_view("ACGTUBDHVYMWSRKN")) {
            kind_[static_cast<unsigned char>(c)] = kKept;
            kind_[static_cast<unsigned char>(c + ('a' - 'A'))] = kKept;
        }
        for (const char c : std::string_view(" \t\r\n\v\f")) kind_[static_cast<unsigned char>(c)] = kKept;
        for (const char c : std::string_view("EFIJLOPQZ")) {
            kind_[static_cast<unsigned char>(c)] = kProtein;
            kind_[static_cast<unsigned char>(c + ('a' - 'A'))] = kProtein;
        }
        kind_[static_cast<unsigned char>('-')] = kGap;
        kind_[static_cast<unsigned char>('.')] = kGap;
    }

    void count(std::string_view piece, DroppedLetters& dropped) const {
        for (const char c : piece) {
            switch (kind_[static_cast<unsigned char>(c)]) {
            case kKept:
                continue;
            case kProtein:
                ++dropped.proteinLetters;
                break;
            case kGap:
                ++dropped.gaps;
                break;
            default:
                ++dropped.otherLetters;
                break;
            }
            ++dropped.total;
        }
    }

private:
    static constexpr unsigned char kOther = 0;
    static constexpr unsigned char kKept = 1;
    static constexpr unsigned char kProtein = 2;
    static constexpr unsigned char kGap = 3;
    std::array<unsigned char, 256> kind_{};
};

inline constexpr DroppedLetterCounter kDroppedLetterCounter{};

}  // namespace quorvane
