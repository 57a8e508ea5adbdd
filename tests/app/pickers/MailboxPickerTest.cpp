/*
 * Runs the mailbox picker against a fake view that records what it is shown and lets a test fire
 * its hooks as a user would. An opening starts in a loading state, takes the first list offered to
 * it, and ends with one result: a pick, or nothing when cancelled. Results collect in the rig's
 * picks, and refusals are counted by the beeper. Text typed before the list arrives is kept and
 * applied to it, while lists and clicks that come after closing change nothing.
 */
#include "app/pickers/MailboxPicker.hpp"

#include "support/app/FakePickerViews.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeMailboxPickerView;

// Numbering starts at 1 but the vector at 0, so boxes(25)[6] is "Box 07". The two digits keep a
// search for "box 07" from also naming a longer number.
std::vector<MailboxEntry> boxes(int count) {
    std::vector<MailboxEntry> entries;
    for (int index = 1; index <= count; ++index) {
        entries.emplace_back(std::vector<std::string>{"Folders", fmt::format("Box {:02}", index)},
                             std::vector<int>{0, index});
    }
    return entries;
}

struct MailboxPickerRig : fixtures::PickerWorld {
    // Declared before the picker, whose callback reads it through this, so the view exists first
    // and is destroyed last. Capturing this also means that a rig must stay where it was built.
    std::shared_ptr<FakeMailboxPickerView> view = std::make_shared<FakeMailboxPickerView>();
    MailboxPicker picker{{session(), beeper, [this] { return view; }}};

    void open(MailboxPickerMode mode = MailboxPickerMode::goTo) {
        picker.present(mode, mailPid, std::nullopt, completion());
    }
    // Also checks that the picker reports the command as handled, even where it has no visible
    // effect, such as moving down while loading.
    void key(FieldCommand command) { EXPECT_TRUE(view->hooks.onFieldCommand(command)); }
    // Searches the panel's log from the end, because a panel gets a new frame whenever its row
    // count changes. The result is empty if none was ever set.
    std::string lastFrame() const {
        for (auto call = view->panel->calls.rbegin(); call != view->panel->calls.rend(); ++call) {
            if (call->starts_with("frame")) {
                return *call;
            }
        }
        return "";
    }
};

TEST(MailboxPicker, OpensWaitingForTheListUnderItsModesTitle) {
    static const struct {
        MailboxPickerMode mode;
        const char* title;
    } cases[] = {{MailboxPickerMode::moveTo, "Move to\u2026"},
                 {MailboxPickerMode::copyTo, "Copy to\u2026 (label)"},
                 {MailboxPickerMode::goTo, "Go to\u2026"}};
    for (const auto& testCase : cases) {
        MailboxPickerRig rig;
        // Leftover text in the view, which opening has to clear before it could act as a filter.
        rig.view->text = "left from before";
        rig.open(testCase.mode);
        EXPECT_EQ(rig.view->title, testCase.title);
        EXPECT_EQ(rig.view->text, "");
        EXPECT_EQ(rig.view->status, "Loading mailboxes\u2026");
        EXPECT_FALSE(rig.view->selected);
        // One row's room for the status line, the top where a ten-row panel centred on the screen has it.
        EXPECT_EQ(rig.lastFrame(), "frame 460 522 520 126");
        // Being last in the log, this comes after the frame was set.
        EXPECT_EQ(rig.view->panel->calls.back(), "field");
        EXPECT_TRUE(rig.picker.isOpen());
    }
}

// With nothing selected, moves down count from -1 and moves up from the number of matches. Page
// Down thus lands on -1 + 10 = 9 and Page Up on 25 - 10 = 15, and the result is held between the
// first and last row.
TEST(MailboxPicker, MovesTheHighlightWithoutWrappingAndPagesByTen) {
    static const struct {
        const char* name;
        int matches;
        std::optional<int> from;
        FieldCommand command;
        int to;
    } cases[] = {
        {"Page Down from the first", 25, 0, FieldCommand::pageDown, 10},
        {"Page Down near the end stops at the last", 25, 19, FieldCommand::pageDown, 24},
        {"Page Up with nothing selected counts from the number of matches", 25, std::nullopt,
         FieldCommand::pageUp, 15},
        {"... and stops at the first", 8, std::nullopt, FieldCommand::pageUp, 0},
        {"Page Down with nothing selected", 25, std::nullopt, FieldCommand::pageDown, 9},
        {"up with nothing selected goes to the last", 25, std::nullopt, FieldCommand::up, 24},
        {"down with nothing selected goes to the first", 25, std::nullopt, FieldCommand::down, 0},
        {"up at the first stays", 25, 0, FieldCommand::up, 0},
        {"down at the last stays", 25, 24, FieldCommand::down, 24},
    };
    for (const auto& testCase : cases) {
        MailboxPickerRig rig;
        rig.open();
        rig.picker.offer(boxes(testCase.matches));
        // Set after the offer, since a list's arrival selects its first row. The picker works from
        // the view's selection, so writing it here is enough to set the starting point.
        rig.view->selected = testCase.from;
        rig.key(testCase.command);
        EXPECT_EQ(rig.view->selected, testCase.to) << testCase.name;
    }

    MailboxPickerRig rig;
    rig.open();
    rig.picker.offer(boxes(3));
    EXPECT_TRUE(rig.view->hooks.onControlKey("n"));
    EXPECT_TRUE(rig.view->hooks.onControlKey("n"));
    EXPECT_TRUE(rig.view->hooks.onControlKey("p"));
    // Starts at row 0, selected when the list arrived: n, n and p go to 1, 2 and back to 1.
    // Starting with nothing selected would have ended at 0.
    EXPECT_EQ(rig.view->selected, 1);
    EXPECT_FALSE(rig.view->hooks.onControlKey("k"));
    EXPECT_FALSE(rig.view->hooks.onFieldCommand(FieldCommand::tab)) << "Tab is the field's";
}

TEST(MailboxPicker, AppliesWhatWasTypedWhileLoadingWhenTheListArrives) {
    MailboxPickerRig rig;
    rig.open(MailboxPickerMode::moveTo);
    rig.view->type("box 07");
    rig.key(FieldCommand::down);
    rig.key(FieldCommand::newline);
    EXPECT_EQ(rig.beeper->beeps, 1) << "Return while loading";
    EXPECT_EQ(rig.view->status, "Loading mailboxes\u2026");
    // Still the one from opening: typing and keys don't show the rows again while there is no
    // list.
    EXPECT_EQ(rig.view->shows, 1);

    rig.picker.offer(boxes(25));
    ASSERT_FALSE(rig.view->matches.empty());
    EXPECT_EQ(rig.view->matches[0].entry.name(), "Box 07");
    EXPECT_EQ(rig.view->selected, 0);
    EXPECT_FALSE(rig.view->status);

    const int shows = rig.view->shows;
    // Neither of these boxes matches "box 07", so accepting this list would have emptied the
    // matches.
    rig.picker.offer(boxes(2));
    EXPECT_EQ(rig.view->shows, shows) << "a second list is not this opening's";
    EXPECT_EQ(rig.view->matches[0].entry.name(), "Box 07");

    rig.key(FieldCommand::newline);
    // The pick carries the mode given at opening as well as the entry.
    EXPECT_EQ(rig.picks,
              (std::vector<std::optional<Pick>>{Pick::mailbox(boxes(25)[6], MailboxPickerMode::moveTo)}));
    rig.picker.offer(boxes(2));
    EXPECT_EQ(rig.view->shows, shows) << "a list after the picker closed";
}

TEST(MailboxPicker, WithNoMatchSaysSoKeepsOneRowAndBeepsOnReturn) {
    MailboxPickerRig rig;
    rig.open();
    rig.picker.offer(boxes(3));
    // Three rows make 186 and one makes 126, so a row takes 30 points and the rest 96. The top
    // stays at 462 + 186 = 522 + 126 = 648.
    EXPECT_EQ(rig.lastFrame(), "frame 460 462 520 186");
    rig.view->type("zzq");
    EXPECT_TRUE(rig.view->matches.empty());
    EXPECT_EQ(rig.view->status, "No matching mailboxes");
    EXPECT_FALSE(rig.view->selected);
    EXPECT_EQ(rig.lastFrame(), "frame 460 522 520 126");
    rig.key(FieldCommand::down);
    rig.key(FieldCommand::newline);
    // The single beep is Return's; moving down with no rows is silent.
    EXPECT_EQ(rig.beeper->beeps, 1);
    EXPECT_TRUE(rig.picks.empty());
    rig.key(FieldCommand::cancel);
    // Cancelling is reported as an empty result, so whoever opened the picker hears of it either
    // way.
    EXPECT_EQ(rig.picks, (std::vector<std::optional<Pick>>{std::nullopt}));
}

TEST(MailboxPicker, ADoubleClickPicksTheRowInTheOpeningsMode) {
    MailboxPickerRig rig;
    rig.open(MailboxPickerMode::copyTo);
    rig.picker.offer(boxes(5));
    // Five rows are numbered 0 to 4, so 5 is just past the end, and -1 is just before the start.
    rig.view->hooks.onDoubleClick(5);
    rig.view->hooks.onDoubleClick(-1);
    EXPECT_TRUE(rig.picks.empty()) << "no such row";
    rig.view->hooks.onDoubleClick(2);
    // The pick on row 2 has already closed the picker, so this second double click must not add
    // another result.
    rig.view->hooks.onDoubleClick(3);
    EXPECT_EQ(rig.picks,
              (std::vector<std::optional<Pick>>{Pick::mailbox(boxes(5)[2], MailboxPickerMode::copyTo)}));
    EXPECT_FALSE(rig.picker.isOpen());

    // The next opening starts afresh.
    rig.open(MailboxPickerMode::goTo);
    // The earlier rows are gone from the view, so row 0 no longer names anything until a new list
    // is offered.
    EXPECT_TRUE(rig.view->matches.empty());
    rig.view->hooks.onDoubleClick(0);
    EXPECT_EQ(rig.picks.size(), 1u) << "nothing to pick while loading";
}

} // namespace
} // namespace kestrova
