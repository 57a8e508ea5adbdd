#include "core/mail/MenuTitleMatch.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(MenuTitleMatchNormalize, TrimsAndDropsOneTrailingEllipsis) {
    const struct {
        std::string title;
        std::string normalized;
    } cases[] = {
        {"Archive", "Archive"},
        {"  Archive \n", "Archive"},
        {"Move To\u2026", "Move To"},
        {"Move To...", "Move To"},
        {"Move To\u2026\u2026", "Move To\u2026"}, // only one ellipsis goes
        {"Move To... ", "Move To"},               // trailing space trimmed first
        {"Move To \u2026", "Move To"},            // trimmed again after the ellipsis
        {"\u00A0Inbox\u00A0", "Inbox"},           // no-break space is white space at the ends
        {"In\u00A0box", "In\u00A0box"},           // but kept inside
        {"\u200FInbox", "\u200FInbox"},           // bidirectional marks are kept
        {"Boi\xCC\x82te \u2026", "Bo\xC3\xAEte"}, // accents composed
        {"...", ""},
        {"", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MenuTitleMatch::normalize(testCase.title), testCase.normalized) << testCase.title;
    }
}

TEST(MenuTitleMatchMatches, AcceptsEqualTitlesAndContinuationsAfterASpace) {
    const struct {
        std::string expected;
        std::string actual;
        bool matches;
    } cases[] = {
        {"Inbox", "Inbox", true},
        {"Inbox", " Inbox\u2026", true},
        {"Inbox", "Inbox (3)", true},
        {"Inbox", "Inboxes", false},
        {"Inbox", "inbox", false},
        {"Bo\xC3\xAEte", "Boi\xCC\x82te (3)", true}, // composed and decomposed accents are one text
        {"Boi\xCC\x82te", "Bo\xC3\xAEte", true},
        {"Bo\xC3\xAEte", "Boite", false},
        {"Inbox", "Inbox\u00A0(3)", false}, // only an ordinary space continues a title
        {"  ", "  ", false},                // an empty expected title never matches
        {"\u2026", "", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MenuTitleMatch::matches(testCase.expected, testCase.actual), testCase.matches)
            << testCase.expected << " / " << testCase.actual;
    }
}

TEST(MenuTitleMatchLookup, ExactAndBestMatch) {
    const struct {
        std::string expected;
        std::vector<std::string> among;
        std::optional<std::size_t> exact;
        std::optional<std::size_t> best;
    } cases[] = {
        {"Inbox", {}, std::nullopt, std::nullopt},
        {"Inbox", {"Inbox Rules", "Inbox"}, 1, 1}, // an exact match anywhere wins
        {"Inbox", {"Inbox Rules", "Inbox (2)"}, std::nullopt, 0},
        {"Inbox", {"Sent", "Inbox\u2026 "}, 1, 1},
        {"Inbox", {"Inboxes"}, std::nullopt, std::nullopt},
        {"Envoy\xC3\xA9s", {"Envoye\xCC\x81s (2)", "Envoye\xCC\x81s"}, 1, 1},
        {"", {"Sent", "  "}, std::nullopt, 1}, // an empty title matches only an empty title
        {"...", {"Sent", "x"}, std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        EXPECT_EQ(MenuTitleMatch::exactMatch(testCase.expected, testCase.among), testCase.exact);
        EXPECT_EQ(MenuTitleMatch::bestMatch(testCase.expected, testCase.among), testCase.best);
    }
}

} // namespace
} // namespace kestrova
