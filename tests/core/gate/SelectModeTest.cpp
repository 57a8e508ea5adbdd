/*
 * Checks select mode, in which a ring marks one row of a message list while a set of selected row
 * indexes is kept beside it. Modes are built directly or through start, then given a fresh row
 * identity and fresh list facts, and the returned value is compared whole. movingRing and written
 * hand back a mode, while toggle and open only tell the caller what to do next. Both of those
 * depend on the ringed row still showing the message stored with the ring, so the identity rules
 * tested last decide whether they may act.
 */
#include "core/gate/SelectMode.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace kestrova {
namespace {

RowIdentity messageRow(const char* subject, const char* date = "9:41", const char* sender = "Ada") {
    return RowIdentity{subject, date, sender};
}

// The stored identity has the subject "ringed", so a test makes the row match or miss by passing
// messageRow("ringed") or another subject later.
SelectMode session(int ring, std::set<int> selection, int rowCount = 10) {
    return SelectMode{ring, messageRow("ringed"), std::move(selection), rowCount};
}

MessageListFacts list(std::set<int> selected, int rowCount = 10,
                      std::optional<int> focusedRow = std::nullopt) {
    return MessageListFacts{rowCount, std::move(selected), focusedRow};
}

// Holds the indexes 0 to count - 1, so after rows(1000) the first unselected row is 1000.
std::set<int> rows(int count) {
    std::set<int> result;
    for (int index = 0; index < count; ++index) {
        result.insert(index);
    }
    return result;
}

TEST(SelectModeStart, RefusesAnEmptyOrHugeSelection) {
    // No row can be read through this callback, so the successful start at the end also shows that
    // an unreadable ringed row does not prevent starting.
    const auto identity = [](int) { return std::optional<RowIdentity>(); };

    const auto empty = SelectMode::start(list({}), identity);
    ASSERT_TRUE(std::holds_alternative<SelectMode::Failed>(empty));
    EXPECT_EQ(std::get<SelectMode::Failed>(empty).failure,
              (CommandFailure{FailureReason::nothingSelected, std::nullopt, false,
                              FailureToast::selectMessageFirst()}));

    // The list has 2000 rows, so every selected index exists and only the size of the selection
    // can cause the refusal.
    const auto huge = SelectMode::start(list(rows(1001), 2000), identity);
    ASSERT_TRUE(std::holds_alternative<SelectMode::Failed>(huge));
    EXPECT_EQ(std::get<SelectMode::Failed>(huge).failure,
              (CommandFailure{FailureReason::tooManySelected, std::nullopt, false, std::nullopt}));

    // The limit is inclusive: 1000 selected rows start the mode, 1001 do not.
    EXPECT_TRUE(
        std::holds_alternative<SelectMode::Started>(SelectMode::start(list(rows(1000), 2000), identity)));
}

TEST(SelectModeStart, RingsTheFocusedSelectedRowElseTheFirstSelected) {
    struct Case {
        std::optional<int> focusedRow;
        int ring;
    };
    // With {4, 7, 9} selected, focus 7 is in the set and gets the ring. Focus 5 is not, so the
    // ring falls back to 4, the lowest index, just as it does without a focus.
    for (const Case& c : {Case{7, 7}, Case{5, 4}, Case{std::nullopt, 4}}) {
        std::vector<int> asked;
        const auto identity = [&asked](int index) {
            asked.push_back(index);
            return std::optional(messageRow("subject"));
        };
        const auto start = SelectMode::start(list({4, 7, 9}, 12, c.focusedRow), identity);
        ASSERT_TRUE(std::holds_alternative<SelectMode::Started>(start));
        EXPECT_EQ(std::get<SelectMode::Started>(start).mode,
                  (SelectMode{c.ring, messageRow("subject"), {4, 7, 9}, 12}));
        // The identity must be read exactly once, and for the ringed row only, not for the whole
        // selection.
        EXPECT_EQ(asked, std::vector<int>{c.ring});
    }
}

TEST(SelectMode, RingStopsAtTheEndsOfTheList) {
    struct Case {
        int ring;
        int rowCount;
        int by;
        int target;
    };
    // Targets are held between 0 and rowCount - 1, so a ring at 12 in a list of 10 rows lands on
    // 9. With no rows there is no index to hold it to, and the ring stays at 3. The largest int
    // must give 9 as well, so the step cannot simply be added first: signed overflow is undefined.
    const Case cases[] = {{0, 10, -1, 0},
                          {9, 10, 1, 9},
                          {4, 10, 1, 5},
                          {4, 10, -1, 3},
                          {3, 0, 1, 3},
                          {12, 10, 1, 9},
                          {std::numeric_limits<int>::max(), 10, 1, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ((SelectMode{c.ring, std::nullopt, {}, c.rowCount}.ringTarget(c.by)), c.target)
            << c.ring << " of " << c.rowCount << " by " << c.by;
    }
}

TEST(SelectMode, MovingTheRingKeepsTheSelection) {
    // The caller supplies the identity and row count that belong to the new position; the
    // selection still holds row 2 after the ring has left it.
    const SelectMode moved = session(2, {2, 5}).movingRing(3, messageRow("next"), 11);
    EXPECT_EQ(moved, (SelectMode{3, messageRow("next"), {2, 5}, 11}));
}

TEST(SelectModeToggle, WritesTheNewSelectionOrStops) {
    struct Case {
        const char* name;
        SelectMode mode;
        std::optional<RowIdentity> rowNow;
        MessageListFacts list;
        SelectMode::Toggle result;
    };
    // Row 3 leaves {1, 3, 5} to give {1, 5} and joins {1, 5} to give {1, 3, 5}; removing the only
    // selected row exits instead of writing an empty set. Adding row 1000 to rows 0 to 999 would
    // make 1001, more than start accepts. Empty dates on both sides compare equal but still stop,
    // because a matching identity must also be known. In a list of 3 rows the last index is 2, so
    // ring 3 has no row.
    const Case cases[] = {
        {"onlySelectedRowExits", session(3, {3}), messageRow("ringed"), list({3}), SelectMode::ExitKeeping{}},
        {"takesOneOfThreeOut", session(3, {1, 3, 5}), messageRow("ringed"), list({1, 3, 5}),
         SelectMode::Write{{1, 5}}},
        {"addsAnUnselectedRow", session(3, {1, 5}), messageRow("ringed"), list({1, 5}),
         SelectMode::Write{{1, 3, 5}}},
        {"fullSelection", session(1000, rows(1000), 2000), messageRow("ringed"), list(rows(1000), 2000),
         SelectMode::SelectionChanged{}},
        {"selectionChangedInMail", session(3, {1, 5}), messageRow("ringed"), list({1, 6}),
         SelectMode::SelectionChanged{}},
        {"rowShowsAnotherMessage", session(3, {1, 5}), messageRow("other"), list({1, 5}),
         SelectMode::SelectionChanged{}},
        {"emptyDateLabel", SelectMode{3, messageRow("ringed", ""), {1, 5}, 10}, messageRow("ringed", ""),
         list({1, 5}), SelectMode::SelectionChanged{}},
        {"rowUnreadable", session(3, {1, 5}), std::nullopt, list({1, 5}), SelectMode::SelectionChanged{}},
        {"ringNotReadWhenItArrived", SelectMode{3, std::nullopt, {1, 5}, 10}, messageRow("ringed"),
         list({1, 5}), SelectMode::SelectionChanged{}},
        {"ringBeyondTheList", session(3, {1}), messageRow("ringed"), list({1}, 3),
         SelectMode::SelectionChanged{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mode.toggle(c.rowNow, c.list), c.result) << c.name;
    }
}

TEST(SelectModeOpen, SelectsTheRingedRowWhileItShowsTheSameMessage) {
    const SelectMode mode = session(3, {1, 5});
    // The list reports {8} while the mode holds {1, 5}, yet open goes ahead: unlike toggle it does
    // not need the selections to agree, as its result selects row 3 alone.
    EXPECT_EQ(mode.open(messageRow("ringed"), list({8})), SelectMode::Open(SelectMode::SelectOnly{3}));
    EXPECT_EQ(mode.open(messageRow("other"), list({1, 5})), SelectMode::Open(SelectMode::SelectionChanged{}));
    EXPECT_EQ(mode.open(messageRow("ringed"), list({1, 5}, 3)),
              SelectMode::Open(SelectMode::SelectionChanged{}));
    EXPECT_EQ(mode.open(RowIdentity{}, list({1, 5})), SelectMode::Open(SelectMode::SelectionChanged{}));
}

TEST(SelectMode, WrittenSelectionAndChangesElsewhere) {
    // Ring and identity carry over; the selection and row count are replaced by what was written.
    const SelectMode mode = session(3, {1, 5}).written({1, 3, 5}, 12);
    EXPECT_EQ(mode, (SelectMode{3, messageRow("ringed"), {1, 3, 5}, 12}));
    // The comparison is with the selection last stored, so the mode's own write does not count as
    // a change from elsewhere.
    EXPECT_FALSE(mode.isChangedElsewhere({1, 3, 5}));
    EXPECT_TRUE(mode.isChangedElsewhere({1, 3}));
}

TEST(SelectMode, StepOfEachCommand) {
    struct Case {
        Command command;
        bool active;
        std::optional<SelectModeStep> step;
    };
    // A nullopt step means select mode has no handling of its own for the command, as with next
    // while inactive or archive even while active.
    const Case cases[] = {
        {Command::toggleSelect, false, SelectModeStep::start()},
        {Command::toggleSelect, true, SelectModeStep::toggle()},
        {Command::next, false, std::nullopt},
        {Command::next, true, SelectModeStep::moveRing(1)},
        {Command::nextInConversation, true, SelectModeStep::moveRing(1)},
        {Command::previous, true, SelectModeStep::moveRing(-1)},
        {Command::previousInConversation, true, SelectModeStep::moveRing(-1)},
        {Command::openMessage, true, SelectModeStep::open()},
        {Command::openMessage, false, std::nullopt},
        {Command::archive, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectMode::step(c.command, c.active), c.step) << rawValue(c.command) << " " << c.active;
    }
}

TEST(SelectMode, OnlyCommandsWithoutEffectKeepTheMode) {
    EXPECT_TRUE(SelectMode::keepsMode(Command::showHelp));
    EXPECT_TRUE(SelectMode::keepsMode(Command::copyMessageLink));
    EXPECT_FALSE(SelectMode::keepsMode(Command::archive));
    EXPECT_FALSE(SelectMode::keepsMode(Command::next));
}

TEST(RowIdentity, ReadsItsLabelsAndTellsWhetherItIsKnown) {
    const RowIdentity read = RowIdentity::fromLabels({{std::string(RowIdentity::dateIdentifier), "Monday"},
                                                      {std::string(RowIdentity::senderIdentifier), "Ada"},
                                                      {"Mail.messageList.cell.view.other", "x"}});
    // The subject was not among the labels, so it stays nullopt rather than becoming empty, and
    // the unrelated identifier is ignored.
    EXPECT_EQ(read, (RowIdentity{std::nullopt, "Monday", "Ada"}));
    EXPECT_TRUE(read.isKnown());
    // A known identity needs a non-empty date plus a non-empty subject or sender; one of those two
    // is enough, but neither replaces the date.
    EXPECT_TRUE((RowIdentity{"Hello", "Monday", std::nullopt}.isKnown()));
    EXPECT_FALSE((RowIdentity{"Hello", "", "Ada"}.isKnown()));
    EXPECT_FALSE((RowIdentity{"", "Monday", ""}.isKnown()));
    EXPECT_FALSE(RowIdentity{}.isKnown());
}

} // namespace
} // namespace kestrova
