#pragma once

#include "core/support/Regex.hpp"

#include <cstdint>
#include <string_view>
#include <unicode/unistr.h>

namespace kestrova {

/// A normalised snooze phrase as UTF-16, made once and shared by the steps that read it, with
/// whether it is plain: printable ASCII only (nearly all that is typed). In plain text a pattern's
/// digits, word characters and word boundaries are ASCII ones and no line ends, so hand-written
/// scans can answer for the patterns.
class PhraseText {
public:
    explicit PhraseText(icu::UnicodeString text);

    const icu::UnicodeString& text() const { return text_; }
    std::u16string_view view() const { return {text_.getBuffer(), static_cast<std::size_t>(text_.length())}; }
    bool isPlain() const { return plain_; }
    /// A bit for a word's first character and length; a text's bits are those of its words
    /// (runs of ASCII letters, digits and "_").
    static uint64_t wordBit(char16_t first, std::size_t length);
    /// Whether plain text may hold a word with one of `bits`: false only when it holds none.
    bool mayHoldWord(uint64_t bits) const { return !plain_ || (wordBits_ & bits) != 0; }
    /// The text of `span` as a read-only view of this text (which must outlive it); empty for a
    /// group that took no part.
    icu::UnicodeString at(RegexSpan span) const;

private:
    icu::UnicodeString text_;
    bool plain_ = true;
    uint64_t wordBits_ = 0;
};

} // namespace kestrova
