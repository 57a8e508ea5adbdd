/*
 * Checks the short list of recently used snippet ids: how its constructor and add() keep it at
 * three entries with the newest first, and how keepOnly() drops ids whose snippets have left the
 * library.
 */
#include "core/snippets/SnippetRecents.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace kestrova {
namespace {

using Ids = std::vector<std::string>;

TEST(SnippetRecents, KeepsTheLastThreeNewestFirst) {
    EXPECT_EQ(SnippetRecents(Ids{"a", "b", "c", "d"}).ids, (Ids{"a", "b", "c"}));
    struct Case {
        Ids before;
        std::string added;
        Ids after;
    };
    // Adding an id that is already held moves it to the front and pushes nothing out, while a new
    // one drops the oldest. In the last case the list starts with a twice, and adding a leaves it
    // there once.
    const std::vector<Case> cases{
        {{}, "a", {"a"}},
        {{"a", "b", "c"}, "b", {"b", "a", "c"}},
        {{"a", "b", "c"}, "d", {"d", "a", "b"}},
        {{"a", "b", "a"}, "a", {"a", "b"}},
    };
    for (const Case& test : cases) {
        SnippetRecents recents(test.before);
        recents.add(test.added);
        EXPECT_EQ(recents.ids, test.after) << test.added;
    }
}

TEST(SnippetRecents, KeepOnlyDropsVanishedIdsInOrder) {
    const Snippet kept{.id = "b", .name = "B", .subject = "", .body = "x", .created = 0, .stamp = {}};
    const Snippet other{.id = "a", .name = "A", .subject = "", .body = "x", .created = 0, .stamp = {}};
    SnippetRecents recents(Ids{"b", "x", "a"});
    // The library lists a before b, so the expected b, a shows that the order of the recents is
    // kept and not the library's.
    recents.keepOnly(SnippetLibrary{{other, kept}});
    EXPECT_EQ(recents.ids, (Ids{"b", "a"}));
}

} // namespace
} // namespace kestrova
