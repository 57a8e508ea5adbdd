/*
 * Splits a text into characters once and fills parallel arrays of folds, codes and bonuses, so one
 * index means the same character in each. Every bonus depends on the character before it, so the
 * loop must run in text order.
 */
#include "core/matching/FuzzyText.hpp"

#include "core/matching/FoldedCharacter.hpp"
#include "core/support/Text.hpp"

#include <functional>
#include <optional>
#include <utility>

namespace kestrova {

FuzzyText::FuzzyText(std::string_view text) : text(text) {
    const std::vector<std::string> characters = text::characters(text);
    folded.reserve(characters.size());
    codes.reserve(characters.size());
    bonus.reserve(characters.size());
    std::optional<FoldedCharacter> previous;
    for (const std::string& character : characters) {
        FoldedCharacter current = FoldedCharacter::of(character);
        bonus.push_back(FoldedCharacter::bonus(previous ? &*previous : nullptr, current));
        codes.push_back(current.code);
        signature |= signatureBit(current.code);
        folded.push_back(current.folded);
        previous = std::move(current);
    }
}

std::uint64_t FuzzyText::code(std::string_view folded) {
    constexpr std::size_t inlineBytes = 7;
    if (folded.size() > inlineBytes) {
        constexpr std::uint64_t hashBits = (std::uint64_t{1} << 56) - 1;
        return (std::uint64_t{0xFF} << 56) | (std::hash<std::string_view>{}(folded)&hashBits);
    }
    // The length fills the top byte and the text bytes go in from the lowest up: "ab" gives
    // 0x0200000000006261. Lengths here end at 7, so the top byte cannot equal the 0xFF mark of a
    // hash.
    std::uint64_t result = std::uint64_t{folded.size()} << 56;
    for (std::size_t index = 0; index < folded.size(); ++index) {
        result |= std::uint64_t{static_cast<unsigned char>(folded[index])} << (8 * index);
    }
    return result;
}

} // namespace kestrova
