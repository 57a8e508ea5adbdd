#include "core/matching/FoldedCharacter.hpp"

#include "core/matching/FuzzyText.hpp"
#include "core/support/Text.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <unordered_map>

namespace kestrova {

namespace {

constexpr int wordBonus = 12;
/// A thread that has met this many different characters starts its cache afresh, so odd input
/// cannot make it grow without end.
constexpr std::size_t cacheLimit = 1 << 14;

FoldedCharacter made(std::string_view character) {
    FoldedCharacter result;
    result.folded = text::matchingFolded(character);
    result.code = FuzzyText::code(result.folded);
    result.letter = text::isLetterCharacter(character);
    result.number = text::isNumberCharacter(character);
    result.lowercase = text::isLowercaseCharacter(character);
    result.uppercase = text::isUppercaseCharacter(character);
    return result;
}

/// Built once and never changed, so every thread may read it.
const std::array<FoldedCharacter, 128>& asciiCharacters() {
    static const std::array<FoldedCharacter, 128> table = [] {
        std::array<FoldedCharacter, 128> result;
        for (std::size_t byte = 0; byte < result.size(); ++byte) {
            result[byte] = made(std::string(1, static_cast<char>(byte)));
        }
        return result;
    }();
    return table;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

} // namespace

FoldedCharacter FoldedCharacter::of(std::string_view character) {
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
        return asciiCharacters()[static_cast<unsigned char>(character[0])];
    }
    // Per thread: the engine prepares mailbox lists on its picks queue while the main thread types.
    thread_local std::unordered_map<std::string, FoldedCharacter, TextHash, std::equal_to<>> cache;
    if (const auto found = cache.find(character); found != cache.end()) {
        return found->second;
    }
    if (cache.size() >= cacheLimit) {
        cache.clear();
    }
    return cache.emplace(std::string(character), made(character)).first->second;
}

int FoldedCharacter::bonus(const FoldedCharacter* previous, const FoldedCharacter& current) {
    if (previous == nullptr) {
        return startBonus;
    }
    if (!previous->alphanumeric()) {
        return current.alphanumeric() ? wordBonus : 0;
    }
    if (previous->lowercase && current.uppercase) {
        return wordBonus;
    }
    if ((previous->letter && current.number) || (previous->number && current.letter)) {
        return wordBonus;
    }
    return 0;
}

} // namespace kestrova
