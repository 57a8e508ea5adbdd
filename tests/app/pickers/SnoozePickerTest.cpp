/*
 * Drives a snooze picker through a fake view and a clock that the tests can move. present opens
 * the picker in a loading state, in which typing and moving already work but Return is held back;
 * offer ends that state and settles a waiting Return. Rows and dates are worked out from the
 * clock, which the picker asks for again, so a test can let time pass between opening, showing and
 * choosing. Answers gather in picks: an empty entry means nothing was chosen, while a snooze pick
 * without a target means the user wants to pick the date and time.
 */
#include "app/pickers/SnoozePicker.hpp"

#include "core/snooze/SnoozeMenu.hpp"
#include "support/app/FakePickerViews.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeSnoozePickerView;
using testing::newYorkAt;
using testing::wallMoment;

constexpr const char* newYork = "America/New_York";

// The picker's callbacks capture this, so a rig can't be copied or moved once built.
struct SnoozePickerRig : fixtures::PickerWorld {
    std::shared_ptr<FakeSnoozePickerView> view = std::make_shared<FakeSnoozePickerView>();
    /// Wednesday 2026-01-14 10:15:20 in New York; tests move it.
    SnoozeClock clock = newYorkAt(2026, 1, 14, 10, 15, 20);
    // The clock callback returns the member's current value, so a changed clock is seen the next
    // time the picker asks.
    SnoozePicker picker{{session(), beeper, [this] { return clock; }, [this] { return view; }}};

    void open() { picker.present(mailPid, std::nullopt, completion()); }
    // Types before offer, so the text is in place when the picker leaves its loading state. Empty
    // text fires no change at all.
    void openShown(const std::string& text = "") {
        open();
        if (!text.empty()) {
            view->type(text);
        }
        picker.offer();
    }
    void key(FieldCommand command) { EXPECT_TRUE(view->hooks.onFieldCommand(command)); }
    // Moves the time on by whole or part seconds and keeps calendar and locale, so just the moment
    // differs.
    void later(double seconds) {
        clock = SnoozeClock(clock.now() + seconds, clock.calendar(), clock.locale());
    }
    // Needs a first pick that is a snooze: an empty entry has no value to read, and another kind
    // of pick makes std::get throw. Tests check the size of picks first.
    std::optional<double> pickedTarget() const { return std::get<Pick::Snooze>(picks.at(0)->value).target; }
    std::string lastFrame() const {
        // Goes backwards to find the newest placement; the empty string stands for none.
        for (auto call = view->panel->calls.rbegin(); call != view->panel->calls.rend(); ++call) {
            if (call->starts_with("frame")) {
                return *call;
            }
        }
        return "";
    }
};

TEST(SnoozePicker, MeasuresRowsAndPanelsAndNamesEachKindsSymbol) {
    // The values fit the measured text height plus 14, rounded up: 16.2 gives 30.2 and so 31,
    // while 15.2 gives 29.2 and so 30.
    EXPECT_EQ(SnoozePicker::rowHeight(15.2), 30);
    EXPECT_EQ(SnoozePicker::rowHeight(16), 30);
    EXPECT_EQ(SnoozePicker::rowHeight(16.2), 31);
    // No rows still keep one row's room; past six the list scrolls.
    static const struct {
        // The heights fit rows × 30, plus the inset of 10 above and below, plus 76 for the rest of
        // the panel. Three rows give 90 + 20 + 76 = 186; the row count is held between one and
        // six.
        std::size_t rows;
        double height;
    } panels[] = {{0, 126}, {1, 126}, {3, 186}, {6, 276}, {9, 276}};
    for (const auto& panel : panels) {
        EXPECT_EQ(SnoozePicker::panelHeight(panel.rows, 30, 10), panel.height) << panel.rows;
    }
    static const struct {
        SnoozeRow::Kind kind;
        const char* symbol;
    } symbols[] = {{SnoozeRow::Preset{SnoozePresetID::laterToday}, "clock"},
                   {SnoozeRow::Preset{SnoozePresetID::tomorrow}, "sunrise"},
                   {SnoozeRow::Preset{SnoozePresetID::thisWeekend}, "sofa"},
                   {SnoozeRow::Preset{SnoozePresetID::nextWeek}, "briefcase"},
                   {SnoozeRow::Preset{SnoozePresetID::pickDateTime}, "calendar"},
                   {SnoozeRow::Parsed{}, "calendar.badge.clock"},
                   {SnoozeRow::Unreadable{}, "questionmark.circle"}};
    for (const auto& entry : symbols) {
        EXPECT_EQ(SnoozePicker::symbol(entry.kind), entry.symbol);
    }
}

TEST(SnoozePicker, PlacesThePanelForItsRowsWithTheMeasuredHeightAndInset) {
    SnoozePickerRig rig;
    // Height and inset are set before opening because the panel is placed during present, from
    // what the view measures then.
    rig.view->height = 32;
    rig.view->inset = 8;
    rig.open();
    ASSERT_EQ(rig.view->rows.size(), 5U);
    // Five rows give a height of 160 + 16 + 76 = 252 and six would give 284. The sum is 450 + 142
    // - 252 = 340, so the top edge lies at 340 + 252 = 592, where a six-row panel centred on 450
    // has it. The top edge thus doesn't depend on the number of rows.
    EXPECT_EQ(rig.lastFrame(), "frame 490 " +
                                   std::to_string(450 + (6 * 32 + 16 + 76) / 2 - (5 * 32 + 16 + 76)) +
                                   " 460 " + std::to_string(5 * 32 + 16 + 76));
}

TEST(SnoozePicker, ReturnWhileLoadingChoosesTheSameKindOfRowOnceShown) {
    SnoozePickerRig rig;
    rig.open();
    rig.view->type("t");
    EXPECT_EQ(rig.view->titles(), (std::vector<std::string>{"Later today", "Tomorrow", "This weekend",
                                                            "Pick date & time\u2026"}));
    // Two steps from "Later today" reach "This weekend". Return is remembered, and offer then
    // picks Saturday the 17th at 8:00.
    rig.key(FieldCommand::down);
    rig.key(FieldCommand::down);
    rig.key(FieldCommand::newline);
    EXPECT_TRUE(rig.picks.empty());
    rig.picker.offer();
    ASSERT_EQ(rig.picks.size(), 1U);
    EXPECT_EQ(rig.picks[0], Pick::snooze(wallMoment(newYork, 2026, 1, 17, 8, 0), rig.clock.calendar()));
    EXPECT_EQ(rig.beeper->beeps, 0);
}

TEST(SnoozePicker, ReturnWhileLoadingWithNothingHighlightedBeepsOnce) {
    SnoozePickerRig rig;
    rig.open();
    // Text that can't be read leaves a single row that can't be highlighted, so Return has nothing
    // to remember. Offering afterwards must not beep a second time.
    rig.view->type("qqq");
    rig.key(FieldCommand::newline);
    rig.picker.offer();
    EXPECT_EQ(rig.beeper->beeps, 1);
    EXPECT_TRUE(rig.picks.empty());
    EXPECT_TRUE(rig.picker.isOpen());
}

TEST(SnoozePicker, APendingReturnWhoseRowVanishedBeepsAndStaysOpen) {
    SnoozePickerRig rig;
    // At 20:20 "Later today" is still offered, but no longer fifteen minutes later. The waiting
    // Return looks for the same kind of row, not the same position; otherwise it would choose
    // whatever row has moved to the top.
    rig.clock = newYorkAt(2026, 1, 14, 20, 20);
    rig.open();
    ASSERT_EQ(rig.view->titles().front(), "Later today");
    rig.key(FieldCommand::newline);
    rig.later(15 * 60);
    rig.picker.offer();
    EXPECT_EQ(rig.beeper->beeps, 1);
    EXPECT_TRUE(rig.picks.empty());
    EXPECT_NE(rig.view->titles().front(), "Later today");
}

TEST(SnoozePicker, TakesTheDateTheTextGivesAtTheMomentOfTheChoice) {
    SnoozePickerRig rig;
    rig.openShown("2h");
    // Keeps the date as drawn at 10:15:20. An hour passes before Return, so "2h" must now count
    // from 11:15:20.
    const std::optional<double> drawn = rig.view->rows.front().date;
    rig.later(3600);
    rig.key(FieldCommand::newline);
    ASSERT_EQ(rig.picks.size(), 1U);
    // Works out the expected date with a new menu from the same text and the moved clock, so the
    // test doesn't repeat the rules for dates.
    const SnoozeMenu atClick("2h", rig.clock);
    EXPECT_EQ(rig.pickedTarget(), atClick.rows().front().date);
    EXPECT_NE(rig.pickedTarget(), drawn);
}

TEST(SnoozePicker, PickDateTimeEndsWithNoTarget) {
    SnoozePickerRig rig;
    rig.openShown();
    // With no highlight, Up goes to the last row, which is the one for picking a date.
    rig.view->setHighlight(std::nullopt);
    rig.key(FieldCommand::up);
    ASSERT_EQ(rig.view->rows[static_cast<std::size_t>(*rig.view->selected)].title, "Pick date & time\u2026");
    rig.key(FieldCommand::newline);
    ASSERT_EQ(rig.picks.size(), 1U);
    // This is a pick whose target is empty, not an empty pick, so the caller can tell it from a
    // cancelled opening.
    EXPECT_EQ(rig.picks[0], Pick::snooze(std::nullopt, rig.clock.calendar()));
}

TEST(SnoozePicker, MovesOverRowsThatCanBeChosenWithoutWrapping) {
    // Empty text gives five rows, so index 4 is the last. For "qqq" the only row can't be chosen,
    // and the highlight stays empty although the key counts as handled.
    static const struct {
        const char* name;
        const char* text;
        std::optional<int> from;
        std::vector<FieldCommand> keys;
        std::optional<int> to;
    } cases[] = {
        {"down with nothing selected goes to the first", "", std::nullopt, {FieldCommand::down}, 0},
        {"up with nothing selected goes to the last", "", std::nullopt, {FieldCommand::up}, 4},
        {"down on the last stays", "", 4, {FieldCommand::down}, 4},
        {"up on the first stays", "", 0, {FieldCommand::up}, 0},
        {"two downs", "", 0, {FieldCommand::down, FieldCommand::down}, 2},
        {"the unreadable row is never highlighted", "qqq", std::nullopt, {FieldCommand::down}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SnoozePickerRig rig;
        rig.openShown(testCase.text);
        // Set after opening, because the opening chooses a highlight of its own.
        rig.view->setHighlight(testCase.from);
        for (FieldCommand command : testCase.keys) {
            rig.key(command);
        }
        EXPECT_EQ(rig.view->selected, testCase.to);
    }
}

TEST(SnoozePicker, ControlNAndPMoveAndOtherKeysAreLeftToTheField) {
    SnoozePickerRig rig;
    rig.openShown();
    EXPECT_TRUE(rig.view->hooks.onControlKey("n"));
    EXPECT_EQ(rig.view->selected, 1);
    EXPECT_TRUE(rig.view->hooks.onControlKey("p"));
    EXPECT_EQ(rig.view->selected, 0);
    EXPECT_FALSE(rig.view->hooks.onControlKey("a"));
    // The hook is called directly because the key helper expects true. Tab and the page keys go to
    // the field here, whereas the snippet picker moves with them.
    for (FieldCommand command :
         {FieldCommand::tab, FieldCommand::backTab, FieldCommand::pageUp, FieldCommand::pageDown}) {
        EXPECT_FALSE(rig.view->hooks.onFieldCommand(command));
    }
}

TEST(SnoozePicker, AClickChoosesARowAndAClickOnTheUnreadableRowChoosesNothing) {
    SnoozePickerRig clicked;
    clicked.openShown();
    // Row 1 is "Tomorrow", which from Wednesday the 14th means Thursday at 8:00.
    clicked.view->hooks.onClick(1);
    ASSERT_EQ(clicked.picks.size(), 1U);
    EXPECT_EQ(clicked.pickedTarget(), wallMoment(newYork, 2026, 1, 15, 8, 0));

    SnoozePickerRig unreadable;
    unreadable.openShown("qqq");
    unreadable.view->hooks.onClick(0);
    EXPECT_TRUE(unreadable.picks.empty());
    EXPECT_TRUE(unreadable.picker.isOpen());
}

TEST(SnoozePicker, ASecondOpeningIsAnsweredWithNothingAndKeepsTheOpenOne) {
    SnoozePickerRig rig;
    rig.openShown("tom");
    const std::vector<std::string> rows = rig.view->titles();
    // The new opening is answered at once with nothing, and the typed text, rows and open state of
    // the first one stay as they were.
    rig.open();
    EXPECT_EQ(rig.picks, (std::vector<std::optional<Pick>>{std::nullopt}));
    EXPECT_EQ(rig.view->text, "tom");
    EXPECT_EQ(rig.view->titles(), rows);
    EXPECT_TRUE(rig.picker.isOpen());
}

TEST(SnoozePicker, EscapeAndDismissEndWithNothingAndLateWordsAreIgnored) {
    SnoozePickerRig rig;
    rig.open();
    rig.key(FieldCommand::cancel);
    // Neither offer nor dismiss may answer an opening that Escape has already ended, so picks
    // keeps its single entry.
    rig.picker.offer();
    rig.picker.dismiss();
    EXPECT_EQ(rig.picks, (std::vector<std::optional<Pick>>{std::nullopt}));
    EXPECT_FALSE(rig.picker.isOpen());

    // Every opening starts with an empty field and no pending Return.
    rig.view->text = "left";
    rig.open();
    EXPECT_EQ(rig.view->text, "");
    rig.picker.dismiss();
    EXPECT_EQ(rig.picks.size(), 2U);
}

} // namespace
} // namespace kestrova
