/*
 * Pairs each query key with its code and gathers one signature for turning texts away early.
 */
#include "core/matching/FuzzyKeys.hpp"

#include "core/matching/FuzzyText.hpp"
#include "core/support/Text.hpp"

#include <utility>

namespace kestrova {

FuzzyKeys::FuzzyKeys(std::vector<std::string> keys) : keys(std::move(keys)) {
    // `this->` is needed because the parameter `keys` hides the member and has been moved from.
    codes.reserve(this->keys.size());
    for (const std::string& key : this->keys) {
        codes.push_back(FuzzyText::code(key));
        signature |= FuzzyText::signatureBit(codes.back());
    }
}

FuzzyKeys FuzzyKeys::of(std::string_view query) {
    return FuzzyKeys(text::matchingFoldedCharacters(text::removingWhiteSpaceCharacters(query)));
}

} // namespace kestrova
