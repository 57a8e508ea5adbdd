/*
 * Answers searches and replacements by one of two routes, chosen by whether the text is plain.
 * Plain text is first checked against a bit mask of possible starting words and then handed to the
 * scan function; other text goes to the compiled regular expression. Both routes have to agree, so
 * a change to a pattern needs the matching change in its scan. The literal lists are worked out at
 * construction and passed to the scan on each call.
 */
#include "core/snooze/PhrasePattern.hpp"

#include "core/snooze/PhraseScans.hpp"

#include <algorithm>
#include <cstdlib>

namespace kestrova {

namespace {
/// `replacement` with "$1" to "$9" standing for the text of those groups of `match`.
void appendExpanded(icu::UnicodeString& out, std::u16string_view replacement, const PhraseText& text,
                    const PhraseMatch& match) {
    for (std::size_t index = 0; index < replacement.size(); ++index) {
        const char16_t next = index + 1 < replacement.size() ? replacement[index + 1] : u'\0';
        // A group number past the stored ones adds nothing, while "$0" or a "$" before another
        // character is copied as it stands.
        if (replacement[index] == u'$' && next >= u'1' && next <= u'9') {
            const auto group = static_cast<std::size_t>(next - u'1');
            if (group < match.groups.size()) {
                out.append(text.at(match.groups[group]));
            }
            ++index;
        } else {
            out.append(replacement[index]);
        }
    }
}
} // namespace

PhrasePattern::PhrasePattern(const char* pattern, PhraseScan scan)
    : PhrasePattern(pattern, scan, PatternLiterals::ofGroups(pattern)) {}

PhrasePattern::PhrasePattern(const char* pattern, PhraseScan scan,
                             std::vector<PatternLiterals::Texts> literals)
    : regex_(pattern), scan_(scan), literals_(std::move(literals)) {}

PhrasePattern PhrasePattern::wholeWords(const char* pattern) {
    auto words = PatternLiterals::ofWholeWords(pattern);
    if (!words) {
        std::abort();
    }
    PhrasePattern made(pattern, PhraseScans::wholeWords, {*words});
    // The mask starts with every bit set, so it is cleared before the words' bits are added;
    // otherwise it would rule nothing out.
    made.wordBits_ = 0;
    for (const auto& word : *words) {
        // Uses the first word of a phrase: for "next week" that is 'n' and length 4. Without a
        // space, find gives npos and substr keeps the whole word.
        made.wordBits_ |=
            PhraseText::wordBit(word.front(), std::u16string_view(word).substr(0, word.find(u' ')).size());
    }
    return made;
}

std::optional<PhraseMatch> PhrasePattern::firstMatch(const PhraseText& text) const {
    if (text.isPlain()) {
        return mayMatch(text) ? scan(text.view(), 0) : std::nullopt;
    }
    const auto spans = regex_.firstSpans(text.text());
    if (!spans || spans->empty()) {
        return std::nullopt;
    }
    PhraseMatch match{spans->front()};
    // Span 0 is the whole match, so group 1 goes into slot 0.
    for (std::size_t group = 1; group < spans->size() && group <= match.groups.size(); ++group) {
        match.groups[group - 1] = (*spans)[group];
    }
    return match;
}

bool PhrasePattern::isFound(const PhraseText& text) const {
    return text.isPlain() ? mayMatch(text) && scan(text.view(), 0).has_value() : regex_.isFound(text.text());
}

std::optional<PhraseText> PhrasePattern::replacingAll(const PhraseText& text,
                                                      std::u16string_view replacement) const {
    if (!text.isPlain()) {
        if (!regex_.isFound(text.text())) {
            return std::nullopt;
        }
        // The UnicodeString constructor taking false aliases the replacement's characters without
        // copying them, so they must stay alive during the call.
        return PhraseText(
            regex_.replacingAll(text.text(), icu::UnicodeString(false, replacement.data(),
                                                                static_cast<int32_t>(replacement.size()))));
    }
    const auto units = text.view();
    auto match = mayMatch(text) ? scan(units, 0) : std::nullopt;
    if (!match) {
        return std::nullopt;
    }
    icu::UnicodeString replaced;
    int32_t kept = 0;
    // `kept` is the end of the last match; each round copies the untouched text from there to the
    // next match before adding the replacement.
    while (match) {
        replaced.append(units.data(), kept, match->whole.start - kept);
        appendExpanded(replaced, replacement, text, *match);
        kept = match->whole.end;
        // No pattern here matches empty text; an empty match would only move the search on.
        match = scan(units, static_cast<std::size_t>(std::max(match->whole.end, match->whole.start + 1)));
    }
    replaced.append(units.data(), kept, static_cast<int32_t>(units.size()) - kept);
    return PhraseText(std::move(replaced));
}

} // namespace kestrova
