#include "core/matching/MailboxSearch.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace kestrova {

void PrintTo(const MailboxMatch& match, std::ostream* out) {
    *out << "#" << match.index << " scoring " << match.score << " at";
    for (const auto& title : match.highlights) {
        *out << " [";
        for (int offset : title) {
            *out << ' ' << offset;
        }
        *out << " ]";
    }
}

namespace {

using Titles = std::vector<std::string>;

MailboxEntry mailbox(const Titles& displayPath) {
    return MailboxEntry(displayPath, std::vector<int>(displayPath.size(), 0), displayPath);
}

struct Found {
    int index;
    int score;
    std::vector<std::vector<int>> highlights;
};

TEST(MailboxSearch, RanksByNameOrPathWithTheLengthPenalty) {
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

TEST(MailboxSearch, PreparesStartsInCharacters) {
    const MailboxSearch search({mailbox({"\xC3\x89t\xC3\xA9", "a b", "X"}), mailbox({})});
    EXPECT_EQ(search.starts, (std::vector<std::vector<int>>{{0, 4, 8}, {}}));
    EXPECT_EQ(search.paths[0].text, "\xC3\x89t\xC3\xA9 a b X");
    EXPECT_EQ(search.names[0].text, "X");
    EXPECT_EQ(search.names[1].text, "");
}

} // namespace
} // namespace kestrova
