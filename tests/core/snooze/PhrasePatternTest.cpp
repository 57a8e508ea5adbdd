/*
 * Holds the scans of the phrase patterns to the regular expressions they stand in for. The literal
 * words taken from a pattern's source are mixed with digits and separators into seeded random
 * texts. Each text then goes through both routes, and the spans found and the replaced texts must
 * agree. The other tests pin down how literals are taken from a pattern and how text outside
 * printable ASCII is matched.
 */
#include "core/snooze/PhrasePattern.hpp"

#include "core/snooze/PatternLiterals.hpp"
#include "core/snooze/SnoozePatterns.hpp"
#include "core/snooze/SnoozeShorthand.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using PhraseTexts = PatternLiterals::Texts;

TEST(PatternLiteralsTest, ExpandsLiteralGroupsInThePatternsOrder) {
    // A group of literals gives one list, in the order the groups open, and an optional letter
    // puts the longer text first: mins? gives mins, then min. The digit group and the group around
    // it add no list.
    EXPECT_EQ(PatternLiterals::ofGroups(R"(^(?:in )?(?:(\d{1,7}) ?|(an?) )(m|mins?|h)$)"),
              (std::vector<PhraseTexts>{{u"in "}, {u"an", u"a"}, {u"m", u"mins", u"min", u"h"}}));
    // A nested group is listed after the group that holds it, and the outer texts keep their
    // trailing space.
    EXPECT_EQ(PatternLiterals::ofGroups(R"(^(?:(?:at|on) )+)"),
              (std::vector<PhraseTexts>{{u"at ", u"on "}, {u"at", u"on"}}));
    EXPECT_EQ(PatternLiterals::ofGroups(R"(\d ?(?:am|a\.m\.)(?![a-z]))"),
              (std::vector<PhraseTexts>{{u"am", u"a.m."}}));
    EXPECT_EQ(PatternLiterals::ofGroups(R"(\b(\d{1,2}):(\d{2})\b)"), std::vector<PhraseTexts>{});
}

TEST(PatternLiteralsTest, ExpandsWholeWordsAndRefusesAnythingElse) {
    EXPECT_EQ(PatternLiterals::ofWholeWords(R"(\bweds?\b)"), (PhraseTexts{u"weds", u"wed"}));
    EXPECT_EQ(PatternLiterals::ofWholeWords(R"(\b(?:today|this (?:morning|evening))\b)"),
              (PhraseTexts{u"today", u"this morning", u"this evening"}));
    // Refused in turn: a digit class, an alternative that ends in a space, a missing leading
    // boundary and an empty word.
    for (const char* pattern : {R"(\bat (\d{1,2})\b)", R"(\b(?:at|on )\b)", R"(tomorrow\b)", R"(\b\b)"}) {
        EXPECT_EQ(PatternLiterals::ofWholeWords(pattern), std::nullopt) << pattern;
    }
}

/// The words and numbers of a pattern's own text, and the characters its classes and boundaries
/// turn on, so that generated texts reach every branch of its scan.
std::vector<std::u16string> piecesOf(const PhrasePattern& pattern) {
    // The space is listed twice, so it is drawn more often than a piece listed once. The pieces
    // here are printable ASCII, which the isPlain assertion below relies on.
    std::vector<std::u16string> pieces{u" ", u" ", u":", u"/", u"-",  u".",  u"_",   u"x",    u"A",
                                       u"0", u"1", u"5", u"9", u"12", u"24", u"123", u"2025", u"05"};
    for (const auto& group : pattern.literals()) {
        pieces.insert(pieces.end(), group.begin(), group.end());
    }
    return pieces;
}

std::vector<std::u16string> generatedTexts(const std::vector<std::u16string>& pieces) {
    // The fixed seed makes a failure repeatable, and plain remainders, unlike the standard
    // distributions, give the same texts with every standard library.
    std::mt19937 random(62);
    std::vector<std::u16string> texts;
    constexpr int count = 4000;
    for (int index = 0; index < count; ++index) {
        std::u16string text;
        const auto length = 1 + random() % 6;
        for (std::size_t piece = 0; piece < length; ++piece) {
            text += pieces[random() % pieces.size()];
        }
        texts.push_back(text);
    }
    return texts;
}

std::vector<const PhrasePattern*> everyPattern() {
    auto all = SnoozePatterns::shared().all();
    all.push_back(&SnoozeShorthand::pattern());
    return all;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
}

/// A replacement that names each of `groups` groups, since naming a group the pattern lacks fails.
std::u16string templateFor(std::size_t groups) {
    std::u16string replacement = u"<";
    for (std::size_t group = 1; group <= groups; ++group) {
        replacement += u"|$";
        // One digit per group, so this works for up to nine groups; two groups give <|$1|$2>.
        replacement += static_cast<char16_t>(u'0' + group);
    }
    return replacement + u">";
}

// The scans stand in for the expressions on plain text: any difference would change an answer.
TEST(PhrasePatternTest, ScansFindWhatTheExpressionsFind) {
    for (const auto* pattern : everyPattern()) {
        // Stays empty until a text first matches, since the group count is known only from the
        // spans. After that, texts without a match go through replacingAll too.
        std::u16string replacement;
        for (const auto& generated : generatedTexts(piecesOf(*pattern))) {
            const icu::UnicodeString text(generated.data(), static_cast<int32_t>(generated.size()));
            const PhraseText phrase(text);
            ASSERT_TRUE(phrase.isPlain());
            const auto spans = pattern->regex().firstSpans(text);
            const auto match = pattern->firstMatch(phrase);
            const std::string shown = utf8(text);
            ASSERT_EQ(match.has_value(), spans.has_value()) << shown;
            if (spans) {
                replacement = templateFor(spans->size() - 1);
                std::vector<RegexSpan> scanned{match->whole};
                // The spans start with the whole match, so group n sits at groups[n - 1]. Only as
                // many groups are compared as the expression reports.
                scanned.insert(scanned.end(), match->groups.begin(),
                               match->groups.begin() + static_cast<std::ptrdiff_t>(spans->size() - 1));
                EXPECT_EQ(scanned, *spans) << shown;
            }
            if (!replacement.empty()) {
                const auto replaced = pattern->replacingAll(phrase, replacement);
                const icu::UnicodeString expected = pattern->regex().replacingAll(
                    text, icu::UnicodeString(replacement.data(), static_cast<int32_t>(replacement.size())));
                // No result from replacingAll is taken to mean that the text is unchanged.
                EXPECT_EQ(utf8(replaced ? replaced->text() : text), utf8(expected)) << shown;
            }
        }
    }
}

TEST(PhrasePatternTest, TextBeyondPrintableAsciiGoesToTheExpression) {
    // The first text is plain; the others hold an accented letter, an Arabic-Indic digit and a
    // line break.
    const auto& weekday = SnoozePatterns::shared().weekdayNumber;
    for (const icu::UnicodeString text :
         {u"friday at 3", u"fr\u00e9day at 3", u"friday at \u0663", u"friday 3\n"}) {
        const PhraseText phrase(text);
        const auto spans = weekday.regex().firstSpans(text);
        const auto match = weekday.firstMatch(phrase);
        ASSERT_EQ(match.has_value(), spans.has_value());
        if (match) {
            EXPECT_EQ(match->groups[1], (*spans)[2]);
        }
    }
}

} // namespace
} // namespace kestrova
