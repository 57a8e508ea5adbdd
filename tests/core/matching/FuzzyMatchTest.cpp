#include "core/matching/FuzzyMatch.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kestrova {

void PrintTo(const FuzzyScore& score, std::ostream* out) {
    *out << score.score << " at";
    for (int position : score.positions) {
        *out << ' ' << position;
    }
}

namespace {

struct ScoreCase {
    std::string query;
    std::string text;
    std::optional<FuzzyScore> expected;
};

void expectScores(const std::vector<ScoreCase>& cases) {
    for (const auto& testCase : cases) {
        EXPECT_EQ(FuzzyMatch::scoreQuery(testCase.query, testCase.text), testCase.expected)
            << testCase.query << " in " << testCase.text;
    }
}

TEST(FuzzyMatchScore, GivesTheBestAlignmentWithItsTieBreaks) {
    expectScores({
        {"a", "Mark as read", FuzzyScore{23, {5}}},
        {"mr", "Mark as read", FuzzyScore{60, {0, 8}}},
        {"mkr", "Mark as read", FuzzyScore{72, {0, 3, 8}}},
        {"ar", "Archive", FuzzyScore{66, {0, 1}}},
        {"e", "Archive", FuzzyScore{10, {6}}},
        {"gi", "Go to All Inboxes", FuzzyScore{60, {0, 10}}},
        {"ab", "a-ab", FuzzyScore{52, {2, 3}}},               // adjacent ties a gap of 2: nearer wins
        {"a", "xxxxxx a a", FuzzyScore{22, {7}}},             // equal ends: leftmost wins
        {"ax", "a_a_a_a_a_a_x", FuzzyScore{60, {0, 12}}},     // the far link beats the near ones
        {"ab", "xxxxxx-a-a------b", FuzzyScore{42, {7, 16}}}, // equal far values: leftmost wins
        {"ba", "Archive", std::nullopt},                      // present but out of order
        {"abc", "ab", std::nullopt},                          // more keys than characters
        {"q", "", std::nullopt},
    });
}

TEST(FuzzyMatchScore, FoldsCaseAccentsAndWidth) {
    expectScores({
        {"MARK", "mark", FuzzyScore{118, {0, 1, 2, 3}}},
        {"e", "\xC3\x89t\xC3\xA9", FuzzyScore{40, {0}}}, // Été
        {"\xC3\xA9t", "ETE", FuzzyScore{66, {0, 1}}},
        {"\xEF\xBD\x8D\xEF\xBD\x81", "Mark", FuzzyScore{66, {0, 1}}}, // full-width ｍａ
        {"stra\xC3\x9F",
         "Stra\xC3\x9F"
         "e",
         FuzzyScore{144, {0, 1, 2, 3, 4}}},
        {"ss",
         "Stra\xC3\x9F"
         "e",
         std::nullopt}, // ß is one character folding to two letters
        {"\xC3\x9F", "STRASSE", std::nullopt},
    });
}

TEST(FuzzyMatchScore, CountsPositionsInCharacters) {
    expectScores({
        {"ok", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDok", FuzzyScore{53, {1, 2}}}, // 👍🏽 is one position
        {"cole",
         "e\xCC\x81"
         "cole",
         FuzzyScore{93, {1, 2, 3, 4}}}, // é as e + accent
        {"\xF0\x9F\x91\x8D", "a \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
         std::nullopt}, // the bare thumb is another character
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
         FuzzyScore{15, {1}}}, // a long character matches whole
    });
}

TEST(FuzzyMatchScore, TextSeparatorsAreGapsAndWordStarts) {
    expectScores({
        {"ab", "a b", FuzzyScore{66, {0, 2}}},
        {"ab",
         "a\xC2\xA0"
         "b",
         FuzzyScore{66, {0, 2}}},
        {"mail2", "newMail2", FuzzyScore{141, {3, 4, 5, 6, 7}}},
    });
}

TEST(FuzzyMatchScore, EmptyQueriesMatchEverythingWithZero) {
    for (const std::string query : {"", " ", "\t\n\xE3\x80\x80"}) {
        for (const std::string text : {"", "Archive"}) {
            EXPECT_EQ(FuzzyMatch::scoreQuery(query, text), (FuzzyScore{0, {}})) << "[" << query << "]";
        }
    }
}

TEST(FuzzyMatchQueryKeys, DropWhiteSpaceAndFoldEachCharacter) {
    const std::vector<std::string> gi{"g", "i"};
    for (const std::string query : {"gi", "g i", " gi", "G\r\nI\t", "\xEF\xBC\xA7\xE3\x80\x80i"}) {
        EXPECT_EQ(FuzzyMatch::queryKeys(query), gi) << query;
    }
    EXPECT_EQ(FuzzyMatch::queryKeys("\xC3\x9F"
                                    "E\xCC\x81"),
              (std::vector<std::string>{"ss", "e"}));
    EXPECT_TRUE(FuzzyMatch::queryKeys(" \n").empty());
}

TEST(FuzzyMatchBonuses, RewardStartsWordsCamelCaseAndDigits) {
    const struct {
        std::vector<std::string> characters;
        std::vector<int> bonuses;
    } cases[] = {
        {{"M", "a", "r", "k", " ", "a", "s", " ", "r", "e", "a", "d"},
         {24, 0, 0, 0, 0, 12, 0, 0, 12, 0, 0, 0}},
        {{"n", "e", "w", "M", "a", "i", "l", "2"}, {24, 0, 0, 12, 0, 0, 0, 12}},
        {{"-", "-", "a", "\xC2\xBD"}, {24, 0, 12, 12}}, // ½ is a number
        {{"e\xCC\x81", "E\xCC\x81", "\xF0\x9F\x99\x82", "x"},
         {24, 12, 0, 12}}, // clusters by case; 🙂 separates
        {{"A", "B", "c"}, {24, 0, 0}},
        {{}, {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FuzzyMatch::bonuses(testCase.characters), testCase.bonuses);
    }
}

/// The score of one alignment, straight from the rules, to check the search against.
int alignmentScore(const FuzzyText& text, const std::vector<int>& positions) {
    int total = 16 + text.bonus[positions[0]] - std::min(positions[0], 6);
    for (std::size_t key = 1; key < positions.size(); ++key) {
        const int gap = positions[key] - positions[key - 1] - 1;
        const int link = gap == 0 ? 10 : gap <= 3 ? -2 * gap : -8;
        total += 16 + text.bonus[positions[key]] + link;
    }
    return total;
}

/// The best score over every in-order alignment, by trying them all.
std::optional<int> bestByEnumeration(const std::vector<std::string>& keys, const FuzzyText& text,
                                     std::vector<int>& positions) {
    if (positions.size() == keys.size()) {
        return alignmentScore(text, positions);
    }
    std::optional<int> best;
    const int from = positions.empty() ? 0 : positions.back() + 1;
    for (int position = from; position < static_cast<int>(text.count()); ++position) {
        if (text.folded[position] != keys[positions.size()]) {
            continue;
        }
        positions.push_back(position);
        const std::optional<int> found = bestByEnumeration(keys, text, positions);
        positions.pop_back();
        if (found && (!best || *found > *best)) {
            best = found;
        }
    }
    return best;
}

/// Up to `maxLength` pieces of the alphabet, drawn at random.
std::string randomText(std::mt19937& random, const std::vector<std::string>& alphabet, int maxLength) {
    const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
    std::string text;
    for (int index = 0; index < length; ++index) {
        text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    return text;
}

/// Checks the search against `bestByEnumeration` over random texts and queries, and the score
/// alone (`rank`) against the search with positions.
void checkAgainstEveryAlignment(unsigned seed, const std::vector<std::string>& alphabet, int rounds,
                                int maxTextLength, int maxQueryLength) {
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        const FuzzyText text(randomText(random, alphabet, maxTextLength));
        const std::vector<std::string> keys =
            FuzzyMatch::queryKeys(randomText(random, alphabet, maxQueryLength));
        std::vector<int> scratch;
        const std::optional<int> best =
            keys.empty() ? std::optional(0) : bestByEnumeration(keys, text, scratch);
        const std::optional<FuzzyScore> found = FuzzyMatch::score(keys, text);
        ASSERT_EQ(found.has_value(), best.has_value()) << text.text;
        EXPECT_EQ(FuzzyMatch::rank(FuzzyKeys(keys), text), found ? std::optional(found->score) : std::nullopt)
            << text.text;
        if (found && !keys.empty()) {
            EXPECT_EQ(found->score, *best) << text.text;
            EXPECT_EQ(alignmentScore(text, found->positions), found->score) << text.text;
        }
    }
}

TEST(FuzzyMatchScore, AgreesWithTryingEveryAlignment) {
    checkAgainstEveryAlignment(7, {"a", "A", "b", "-"}, 2000, 14, 4);
    // Longer texts reach the far links and bands of several widths, one after another on the same
    // tables; folded accents and a fold of two letters take the cached folds.
    checkAgainstEveryAlignment(11, {"a", "\xC3\x81", "b", "\xC3\x9F", "s", " "}, 300, 24, 5);
}

TEST(FuzzyText, FoldsAndCodesEachCharacter) {
    const FuzzyText text("A\xC3\x89\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"); // A É 👩‍💻
    EXPECT_EQ(text.folded,
              (std::vector<std::string>{"a", "e", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"}));
    EXPECT_EQ(text.bonus, (std::vector<int>{24, 0, 0}));
    EXPECT_EQ(text.count(), 3u);
    // Seven bytes or fewer are held whole; longer characters share a hashed form only by chance.
    EXPECT_NE(FuzzyText::code("a"), FuzzyText::code(std::string("a\0", 2)));
    EXPECT_FALSE(FuzzyText::isHashed(FuzzyText::code("\xF0\x9F\x91\x8D\xF0\x9F\x8F")));
    EXPECT_TRUE(FuzzyText::isHashed(text.codes[2]));
}

} // namespace
} // namespace kestrova
