#pragma once

#include "core/snooze/PatternLiterals.hpp"
#include "core/snooze/PhraseText.hpp"
#include "core/support/Regex.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

/// Where a match lies and where each of its capture groups lies.
struct PhraseMatch {
    RegexSpan whole;
    std::array<RegexSpan, 3> groups{};
    bool operator==(const PhraseMatch&) const = default;
};

/// The first match starting at or after `from` in plain text, found by hand exactly where and as
/// the pattern finds it; `literals` are the texts of the pattern's literal groups.
using PhraseScan = std::optional<PhraseMatch> (*)(std::u16string_view text, std::size_t from,
                                                  const std::vector<PatternLiterals::Texts>& literals);

/// A snooze pattern: the regular expression, compiled once, and a hand-written scan that answers
/// for it on plain text without running it. Text that is not plain goes to the expression.
class PhrasePattern {
public:
    /// At most three capture groups.
    PhrasePattern(const char* pattern, PhraseScan scan);
    /// A pattern of literal words between word boundaries ("\b(?:tue|tues)\b"), scanned word by
    /// word; another pattern is a programming error and stops the process.
    static PhrasePattern wholeWords(const char* pattern);

    const Regex& regex() const { return regex_; }
    const std::vector<PatternLiterals::Texts>& literals() const { return literals_; }

    std::optional<PhraseMatch> firstMatch(const PhraseText& text) const;
    bool isFound(const PhraseText& text) const;
    /// `text` with every match replaced by `replacement`, in which "$1" to "$9" name groups; none
    /// when nothing matches.
    std::optional<PhraseText> replacingAll(const PhraseText& text, std::u16string_view replacement) const;
    /// The first match starting at or after `from` of plain `text`.
    std::optional<PhraseMatch> scan(std::u16string_view text, std::size_t from) const {
        return scan_(text, from, literals_);
    }

private:
    PhrasePattern(const char* pattern, PhraseScan scan, std::vector<PatternLiterals::Texts> literals);

    /// Whether plain `text` may match, told from its words without scanning it.
    bool mayMatch(const PhraseText& text) const { return text.mayHoldWord(wordBits_); }

    Regex regex_;
    PhraseScan scan_;
    std::vector<PatternLiterals::Texts> literals_;
    /// For whole words, the bits of the words a match starts with; every bit for other patterns.
    uint64_t wordBits_ = ~uint64_t{0};
};

} // namespace kestrova
