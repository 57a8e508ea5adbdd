#pragma once

#include <cstdint>
#include <string_view>
#include <unicode/unistr.h>
#include <utility>
#include <vector>

namespace kestrova {

/// A normalised snooze phrase as UTF-16, made once and shared by the steps that read it, with
/// what lets a step tell without running a pattern that it cannot match. That holds for ASCII
/// text (nearly all that is typed), where a pattern's digits, word characters and word boundaries
/// are plain: its words are the maximal runs of ASCII letters, digits and "_".
class PhraseText {
public:
    explicit PhraseText(icu::UnicodeString text);

    const icu::UnicodeString& text() const { return text_; }
    bool isAscii() const { return ascii_; }
    /// Whether the text may hold one of `literals`: false only for ASCII text that holds none.
    bool mayHold(const std::vector<std::u16string_view>& literals) const;
    /// Whether the text may start with one of `literals`: false only for ASCII text that does not.
    bool mayStartWith(const std::vector<std::u16string_view>& literals) const;
    /// For ASCII text: whether `words` (one or more words with one space between them) stand in
    /// it as whole words.
    bool hasWords(std::u16string_view words) const;

private:
    std::u16string_view view(std::size_t word) const;
    bool hasWordsAt(std::size_t index, std::u16string_view words) const;

    icu::UnicodeString text_;
    bool ascii_ = true;
    /// The start and end of each word of ASCII text.
    std::vector<std::pair<int32_t, int32_t>> words_;
    /// A bit for the first character and length of each word, which rules out most words looked
    /// for at once.
    uint64_t initials_ = 0;
};

} // namespace kestrova
