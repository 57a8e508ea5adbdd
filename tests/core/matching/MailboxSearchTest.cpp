/*
 * Checks how mailboxes are ranked for a query that may match a mailbox's own name or its whole
 * path, with the titles joined by blanks. A match by name gets a bonus of 40, and long or deep
 * paths lose points. Hand-written cases pin scores and highlights, and a random test compares the
 * ranking with a second calculation that matches name and path separately. The last test fixes the
 * prepared texts and the offsets where each title starts in its path.
 */
#include "core/matching/MailboxSearch.hpp"

#include "core/matching/FuzzyMatch.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kestrova {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type; in the unnamed namespace below it would not be found and failures would print less
// readably.
void PrintTo(const MailboxMatch& match, std::ostream* out) {
    *out << "#" << match.index << " scoring " << match.score << " at";
    // Each title gets its own brackets even when nothing in it is highlighted, so the position of
    // a pair tells which title it belongs to.
    for (const auto& title : match.highlights) {
        *out << " [";
        for (int offset : title) {
            *out << ' ' << offset;
        }
        *out << " ]";
    }
}

void PrintTo(const MailboxSearch::Ranked& ranked, std::ostream* out) {
    *out << "#" << ranked.index << " scoring " << ranked.score;
}

namespace {

using Titles = std::vector<std::string>;

// Gives one zero for each title, so the vectors stay equally long, also for an empty path.
MailboxEntry mailbox(const Titles& displayPath) {
    return MailboxEntry(displayPath, std::vector<int>(displayPath.size(), 0), displayPath);
}

// An expected match without its entry, which the test fills in from the index. Highlights hold one
// list for each title, with positions counted in characters from the start of that title.
struct Found {
    int index;
    int score;
    std::vector<std::vector<int>> highlights;
};

TEST(MailboxSearch, RanksByNameOrPathWithTheLengthPenalty) {
    // For "inb", the name Inbox scores 92, and the bonus makes it 132. Under Archive the path has
    // two titles and 13 characters, which costs 3 and 13 / 6 = 2 and leaves 127. In the tie case,
    // name and path both reach 78, so the name's highlights stay; in the next one the path's 66
    // beats the name's 24 + 40 = 64 and moves the highlights to the first title.
    const struct {
        const char* what;
        std::vector<Titles> list;
        std::string query;
        std::vector<Found> expected;
    } cases[] = {
        {"blanks list everything in order",
         {{"Work", "Inbox"}, {}, {"Inbox"}},
         "  ",
         {{0, 0, {{}, {}}}, {1, 0, {}}, {2, 0, {{}}}}},
        {"the shorter path wins an equal name match",
         {{"Archive", "Inbox"}, {"Inbox"}},
         "inb",
         {{1, 132, {{0, 1, 2}}}, {0, 127, {{}, {0, 1, 2}}}}},
        {"equal scores keep list order",
         {{"Work", "Inbox"}, {"Home", "Inbox"}, {"Sent"}},
         "box",
         {{0, 102, {{}, {2, 3, 4}}}, {1, 102, {{}, {2, 3, 4}}}}},
        {"a path-only match highlights both titles",
         {{"Work", "Projects"}, {"Work"}},
         "wp",
         {{0, 55, {{0}, {0}}}}},
        {"a path equal to the name plus 40 leaves the name's match",
         {{"aB", "xxxxa-b"}},
         "ab",
         {{0, 74, {{}, {4, 6}}}}},
        {"a path above the name plus 40 replaces it", {{"ab", "xxxxxxaxb"}}, "ab", {{0, 61, {{0, 1}, {}}}}},
        {"characters count as clusters",
         {{"\xF0\x9F\x93\x81"
           "e\xCC\x81t\xC3\xA9",
           "Notes"}},
         "etn",
         {{0, 73, {{1, 2}, {0}}}}},
        {"nothing matches", {{"Inbox"}}, "zz", {}},
        {"a name whose first mark joins the path's blank is still searched when the path fails",
         {{"Work", "\xCC\x81"
                   "a"}},
         "\xCC\x81"
         "a",
         {{0, 114, {{}, {0, 1}}}}},
    };
    for (const auto& testCase : cases) {
        std::vector<MailboxEntry> entries;
        for (const Titles& titles : testCase.list) {
            entries.push_back(mailbox(titles));
        }
        std::vector<MailboxMatch> expected;
        for (const Found& found : testCase.expected) {
            expected.push_back({entries[found.index], found.index, found.score, found.highlights});
        }
        EXPECT_EQ(MailboxSearch(entries).results(testCase.query), expected) << testCase.what;
    }
}

/// The entry's score as the two matches give it one by one, the name's with its bonus of 40, less
/// 3 a title beyond the first and a sixth of the path's characters.
std::optional<int> scoreOneByOne(const FuzzyKeys& keys, const Titles& titles) {
    const std::string path = fmt::format("{}", fmt::join(titles, " "));
    const std::optional<int> byName = FuzzyMatch::rank(keys, FuzzyText(titles.empty() ? "" : titles.back()));
    const std::optional<int> byPath = FuzzyMatch::rank(keys, FuzzyText(path));
    // The path replaces the name's match only when it scores above the name plus 40. If the path
    // does not match, value_or supplies the bare name score, which always loses to the same score
    // plus 40. If only the path matches, it counts without a bonus.
    const std::optional<int> best = byName ? std::max(*byName + 40, byPath.value_or(*byName)) : byPath;
    if (!best) {
        return std::nullopt;
    }
    // The size is cast before the subtraction, so an empty path gives -1 and is raised to 0; in
    // unsigned arithmetic it would wrap to a huge number.
    const int extraTitles = std::max(static_cast<int>(titles.size()) - 1, 0);
    return *best - 3 * extraTitles - static_cast<int>(FuzzyText(path).count()) / 6;
}

TEST(MailboxSearch, RanksAsMatchingNameAndPathOneByOne) {
    // Names that start with a capital, a digit, a mark that joins the blank before it, or nothing
    // at all, in paths that are long enough for far links and a late start.
    const std::vector<std::string> titles{"",
                                          "a",
                                          "Ab",
                                          "b-a",
                                          "aB1",
                                          "ba ab",
                                          "\xCC\x81"
                                          "a",
                                          "xxxxxxxa",
                                          "1a",
                                          "A-b-A-b-a"};
    // One-letter queries that some names lack fall back from the name to the rest of the path.
    const std::vector<std::string> queries{"a",    "ab",  "aab", "ba",       "a1", "-a",
                                           "abab", "b b", "xa",  "\xC3\xA1", "b",  "1"};
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(5);
    // Returns an index from 0 to count - 1. The count must be at least 1, since count - 1 would
    // wrap for 0.
    const auto draw = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<Titles> list(1 + draw(8));
        std::vector<MailboxEntry> entries;
        for (Titles& path : list) {
            // Zero to four titles, so mailboxes with an empty path take part as well.
            path.resize(draw(5));
            std::generate(path.begin(), path.end(), [&] { return titles[draw(titles.size())]; });
            entries.push_back(mailbox(path));
        }
        // One search serves all the queries of a round, so anything a query left behind in it
        // would show up in the next comparison.
        const MailboxSearch search(entries);
        for (const std::string& query : queries) {
            const FuzzyKeys keys = FuzzyKeys::of(query);
            std::vector<MailboxSearch::Ranked> expected;
            for (std::size_t index = 0; index < list.size(); ++index) {
                // The condition tests whether there is a score, not its value: a match whose
                // penalties bring it to zero or below still belongs in the list.
                if (const std::optional<int> score = scoreOneByOne(keys, list[index])) {
                    expected.push_back({index, *score});
                }
            }
            // The entries were added in list order, and a stable sort on the score alone keeps
            // that order among equals. A plain sort could swap them and report a difference that
            // is not there.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& left, const auto& right) { return left.score > right.score; });
            ASSERT_EQ(search.ranked(keys), expected) << "round " << round << ", query " << query;
        }
    }
}

TEST(MailboxSearch, PreparesStartsInCharacters) {
    const MailboxSearch search({mailbox({"\xC3\x89t\xC3\xA9", "a b", "X"}), mailbox({})});
    // The first title has 3 characters in 5 bytes, so with the blank after it the second starts at
    // 4; three more characters and a blank put the third at 8. Counting bytes would give 6 and 10
    // and shift the highlights.
    EXPECT_EQ(search.starts, (std::vector<std::vector<int>>{{0, 4, 8}, {}}));
    EXPECT_EQ(search.paths[0].text, "\xC3\x89t\xC3\xA9 a b X");
    EXPECT_EQ(search.names[0].text, "X");
    // An empty path still gets an empty name, so names keep the same indexes as the mailboxes.
    EXPECT_EQ(search.names[1].text, "");
}

} // namespace
} // namespace kestrova
