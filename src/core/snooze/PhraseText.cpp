#include "core/snooze/PhraseText.hpp"

#include <algorithm>

namespace kestrova {

namespace {
bool isWordCharacter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'_';
}

/// A bit for a word's first character and length.
uint64_t wordBit(char16_t first, std::size_t length) {
    constexpr uint64_t spread = 7;
    return uint64_t{1} << ((first + length * spread) % 64);
}
} // namespace

PhraseText::PhraseText(icu::UnicodeString text) : text_(std::move(text)) {
    int32_t wordStart = -1;
    for (int32_t index = 0; index <= text_.length(); ++index) {
        const char16_t unit = index < text_.length() ? text_.charAt(index) : u' ';
        if (unit >= 0x80) {
            ascii_ = false;
            words_.clear();
            initials_ = 0;
            return;
        }
        if (isWordCharacter(unit) && wordStart < 0) {
            wordStart = index;
        } else if (!isWordCharacter(unit) && wordStart >= 0) {
            words_.emplace_back(wordStart, index);
            initials_ |= wordBit(text_.charAt(wordStart), static_cast<std::size_t>(index - wordStart));
            wordStart = -1;
        }
    }
}

std::u16string_view PhraseText::view(std::size_t word) const {
    const auto [start, end] = words_[word];
    return {text_.getBuffer() + start, static_cast<std::size_t>(end - start)};
}

bool PhraseText::mayHold(const std::vector<std::u16string_view>& literals) const {
    if (!ascii_) {
        return true;
    }
    const std::u16string_view all(text_.getBuffer(), static_cast<std::size_t>(text_.length()));
    for (const auto literal : literals) {
        if (all.find(literal) != std::u16string_view::npos) {
            return true;
        }
    }
    return false;
}

bool PhraseText::mayStartWith(const std::vector<std::u16string_view>& literals) const {
    if (!ascii_) {
        return true;
    }
    const std::u16string_view all(text_.getBuffer(), static_cast<std::size_t>(text_.length()));
    return std::any_of(literals.begin(), literals.end(),
                       [&](auto literal) { return all.substr(0, literal.size()) == literal; });
}

bool PhraseText::hasWords(std::u16string_view words) const {
    if (words.empty() ||
        (initials_ & wordBit(words.front(), words.substr(0, words.find(u' ')).size())) == 0) {
        return false;
    }
    for (std::size_t index = 0; index < words_.size(); ++index) {
        if (hasWordsAt(index, words)) {
            return true;
        }
    }
    return false;
}

bool PhraseText::hasWordsAt(std::size_t index, std::u16string_view words) const {
    const std::size_t space = words.find(u' ');
    if (view(index) != words.substr(0, space)) {
        return false;
    }
    if (space == std::u16string_view::npos) {
        return true;
    }
    // The next word must follow after exactly one space.
    const bool spaced = index + 1 < words_.size() && words_[index + 1].first == words_[index].second + 1 &&
                        text_.charAt(words_[index].second) == u' ';
    return spaced && hasWordsAt(index + 1, words.substr(space + 1));
}

} // namespace kestrova
