/*
 * Feeds field commands to MailboxChooserKeys and checks the highlighted row, the callbacks made
 * and whether each command was taken. listed() gives the number of rows and puts the highlight on
 * the first; arrows and page keys then move it within those rows, Return picks it and Escape
 * cancels. Tab is not taken, which leaves it to the window to move the keyboard focus.
 */
#include "app/settings/MailboxChooserKeys.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(MailboxChooserKeys, TheArrowsMoveAHighlightThatReturnPicksAndTheRestIsLeftToTheWindow) {
    using enum FieldCommand;
    const struct {
        const char* what;
        int rows;
        std::vector<FieldCommand> commands;
        /// Whether the chooser took the last command.
        bool taken;
        // Empty for an empty list, otherwise a row from 0 to rows - 1.
        std::optional<int> highlighted;
        /// What the keys did, in order.
        std::vector<std::string> done;
    } cases[] = {
        {"a new list highlights its first row", 3, {}, true, 0, {}},
        {"an empty list highlights nothing", 0, {}, true, std::nullopt, {}},
        {"down, down", 3, {down, down}, true, 2, {"highlight 1", "highlight 2"}},
        {"down past the last row stays there", 2, {down, down, down}, true, 1, {"highlight 1"}},
        {"up from the first row stays there", 3, {up}, true, 0, {}},
        {"down, up", 3, {down, up}, true, 0, {"highlight 1", "highlight 0"}},
        {"page down stops at the last row", 8, {pageDown}, true, 6, {"highlight 6"}},
        {"page down, page down", 8, {pageDown, pageDown}, true, 7, {"highlight 6", "highlight 7"}},
        {"page up goes back to the first row",
         8,
         {pageDown, pageUp},
         true,
         0,
         {"highlight 6", "highlight 0"}},
        {"return picks the first row", 3, {newline}, true, 0, {"choose 0"}},
        {"down, return picks the second", 3, {down, newline}, true, 1, {"highlight 1", "choose 1"}},
        {"return over an empty list picks nothing and types nothing", 0, {newline}, true, std::nullopt, {}},
        {"down over an empty list moves nothing", 0, {down}, true, std::nullopt, {}},
        {"escape cancels", 3, {cancel}, true, 0, {"cancel"}},
        {"tab moves the keyboard on", 3, {tab}, false, 0, {}},
        {"shift-tab moves it back", 3, {backTab}, false, 0, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Declared before keys because the callbacks write into it by reference.
        std::vector<std::string> done;
        MailboxChooserKeys keys(
            {.highlight = [&](int row) { done.push_back("highlight " + std::to_string(row)); },
             .choose = [&](int row) { done.push_back("choose " + std::to_string(row)); },
             .cancel = [&] { done.emplace_back("cancel"); }});
        // Highlights row 0 without a callback, so a case without commands expects done to be
        // empty.
        keys.listed(test.rows);
        // Starts as true for the cases without commands; after that the answer to the last command
        // counts.
        bool taken = true;
        for (const FieldCommand command : test.commands) {
            taken = keys.fieldCommand(command);
        }
        EXPECT_EQ(taken, test.taken);
        EXPECT_EQ(keys.highlighted(), test.highlighted);
        // The callback comes when the highlight really moves: three downs over 2 rows give a
        // single highlight 1. A page is six rows, cut off at the ends, so over 8 rows two page
        // downs go from 0 to 6 and then to 7.
        EXPECT_EQ(done, test.done);
    }
}

// Shortens the list below the highlight: two downs over 5 rows reach row 2, which a list of 1 row
// does not have.
TEST(MailboxChooserKeys, EachNewRankingStartsAgainAtItsFirstRow) {
    std::vector<int> chosen;
    MailboxChooserKeys keys(
        {.highlight = [](int) {}, .choose = [&](int row) { chosen.push_back(row); }, .cancel = [] {}});
    keys.listed(5);
    keys.fieldCommand(FieldCommand::down);
    keys.fieldCommand(FieldCommand::down);
    keys.listed(1);
    EXPECT_EQ(keys.highlighted(), 0);
    // Down has nowhere to go in a list of one, so Return picks row 0. Return over the empty list
    // that follows adds nothing, which leaves a single 0.
    keys.fieldCommand(FieldCommand::down);
    keys.fieldCommand(FieldCommand::newline);
    keys.listed(0);
    keys.fieldCommand(FieldCommand::newline);
    EXPECT_EQ(chosen, std::vector<int>{0}) << "a row of an earlier ranking is never picked";
}

} // namespace
} // namespace kestrova
