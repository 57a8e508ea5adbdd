#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// A candidate text prepared once for fuzzy matching, so that each keystroke only scores.
struct FuzzyText {
    std::string text;
    /// The matching fold of each character (grapheme cluster) of `text`.
    std::vector<std::string> folded;
    /// The bonus of each character (`FoldedCharacter::bonus`).
    std::vector<int> bonus;
    /// `folded` as integers, so that matching compares numbers (see `FuzzyText::code`).
    std::vector<std::uint64_t> codes;
    /// One bit per code present (see `FuzzyText::signatureBit`): keys whose bits are not all
    /// here cannot match, which turns most candidates away before any scan.
    std::uint64_t signature = 0;

    explicit FuzzyText(std::string_view text);

    std::size_t count() const { return folded.size(); }

    /// A folded character as one integer: up to seven bytes are held in it together with their
    /// length, so equal codes mean equal characters. A longer character gets a marked hash, and
    /// equal marked codes still need the strings compared.
    static std::uint64_t code(std::string_view folded);
    static bool isHashed(std::uint64_t code) { return (code >> 56) == 0xFF; }
    static std::uint64_t signatureBit(std::uint64_t code) {
        return std::uint64_t{1} << ((code * 0x9E3779B97F4A7C15ULL) >> 58);
    }

    bool operator==(const FuzzyText&) const = default;
};

} // namespace kestrova
