/*
 * Exercises a regular expression wrapper over ICU strings, and the strict number reader that suits
 * the digits it captures. Searching yields UTF-16 offsets and the captured groups; finding,
 * replacing and whole-text matching are checked separately. One test shares a single pattern
 * between threads to show that matches do not mix their texts.
 */
#include "core/support/Regex.hpp"

#include "core/support/ReadNumber.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

TEST(RegexTest, GivesGroupsAndTellsAGroupThatTookNoPart) {
    static const Regex pattern(R"(^(?:(\d+)|(an?)) (\w+)$)");
    const auto match = pattern.firstMatch(u"an hour");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start, 0);
    // The end is exclusive: "an hour" has 7 code units.
    EXPECT_EQ(match->end, 7);
    ASSERT_EQ(match->groups.size(), 3U);
    // The groups vector starts with the first capturing group, so index 0 here is group(1) below.
    // The optional tells an unused group from one that matched empty text; group() returns empty
    // text for both, and for a number past the last group.
    EXPECT_FALSE(match->groups[0]);
    EXPECT_EQ(match->group(1), u"");
    EXPECT_EQ(match->group(2), u"an");
    EXPECT_EQ(match->group(3), u"hour");
    EXPECT_EQ(match->group(9), u"");
    EXPECT_FALSE(pattern.firstMatch(u"two hours"));
}

TEST(RegexTest, WordBoundariesKnowLettersBeyondAscii) {
    static const Regex word(R"(\bfri\b)");
    EXPECT_TRUE(word.isFound(u"on fri"));
    // "é" counts as a letter, so no boundary lies before "fri". A boundary that knew only ASCII
    // would find a match here.
    EXPECT_FALSE(word.isFound(u"éfri"));
    EXPECT_FALSE(word.isFound(u"friday"));
}

TEST(RegexTest, ReplacesEveryMatchThroughATemplate) {
    static const Regex weekday(R"(\b(fri|sat) at (\d))");
    // Each match is replaced as a whole by its first group, so "fri at 3" shrinks to "fri" and the
    // comma between the matches stays.
    EXPECT_EQ(weekday.replacingAll(u"fri at 3, sat at 4", u"$1"), u"fri, sat");
    EXPECT_EQ(weekday.replacingAll(u"nothing here", u"$1"), u"nothing here");
    // Offsets count UTF-16 code units: the emoji before the match takes two.
    const auto match = weekday.firstMatch(u"\U0001F600 sat at 9");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start, 3);
}

TEST(RegexTest, MatchesWholeOnlyWhenTheMatchSpansTheText) {
    static const Regex version(R"([0-9]+(\.[0-9]+){0,3})");
    const struct {
        const char16_t* text;
        bool matches;
    } cases[] = {
        {u"14.4.1", true},    {u"14.4.1 ", false}, // a trailing space
        {u"14.4.1\n", false},                      // a line end, which "$" would let through
        {u"v14", false},      {u"", false},        {u"1.2.3.4.5", false}, // one part too many
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(version.matchesWhole(testCase.text), testCase.matches);
    }
}

TEST(RegexTest, ThreadsSharingAPatternEachReadTheirOwnText) {
    static const Regex number(R"(\b(\d+)\b)");
    constexpr int threadCount = 4;
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed, and the totals are read after
    // every join.
    std::vector<int> mismatches(threadCount, 0);
    for (int thread = 0; thread < threadCount; ++thread) {
        // The loop variable is captured by value because it changes while threads run. The static
        // pattern needs no capture.
        threads.emplace_back([thread, &mismatches] {
            // The threads look for 0, 111, 222 and 333, so a match read from another thread's text
            // would show as a mismatch.
            const icu::UnicodeString expected(std::to_string(thread * 111).c_str());
            for (int round = 0; round < 2000; ++round) {
                const icu::UnicodeString text = u"at " + expected + u" then";
                const auto match = number.firstMatch(text);
                mismatches[thread] += match && match->group(1) == expected ? 0 : 1;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(threadCount, 0));
}

TEST(ReadNumberTest, ReadsOnlyAsciiDigits) {
    // Signs and spaces are refused, and so are digits of other scripts, even after an ASCII one.
    // Eighteen nines fit in 64 bits, but nineteen exceed the limit of about 9.22 times 10 to the
    // power 18 and give no value instead of wrapping.
    const struct {
        const char16_t* digits;
        std::optional<std::int64_t> value;
    } cases[] = {
        {u"0", 0},
        {u"07", 7},
        {u"1234567", 1234567},
        {u"999999999999999999", 999999999999999999},
        {u"9999999999999999999", std::nullopt}, // more than fits
        {u"", std::nullopt},
        {u"-1", std::nullopt},
        {u"1 2", std::nullopt},
        {u"\u0663", std::nullopt},  // Arabic-Indic three
        {u"1\u0969", std::nullopt}, // Devanagari three after an ASCII one
        {u"\uFF11", std::nullopt},  // full-width one
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(readNumber(testCase.digits), testCase.value);
    }
}

} // namespace
} // namespace kestrova
