/*
 * Drives select mode's steps against a simulated Mail and checks each result twice: against the
 * session the step returns and against the selection Mail itself then holds. A step takes a
 * session and returns a new one or "off", so the tests chain steps by passing the last session on,
 * or alter the session or Mail in between to make the two disagree. The fixture tests work on the
 * rig's scheduler and settle it before looking at Mail. The last test runs on the system clock
 * instead, with Mail taking the rows only after a delay.
 */
#include "engine/workflows/MailSelectModeActions.hpp"

#include "platform/clock/SystemClock.hpp"
#include "platform/dispatch/ThreadDispatch.hpp"
#include "sim/mail/MailTree.hpp"
#include "support/engine/MailActionsRig.hpp"
#include "support/sim/AXRevisions.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace kestrova {

/// The session's state and the result, so a failed comparison reads.
inline void PrintTo(const SelectModeStepResult& step, std::ostream* out) {
    // Only the size of the selection is printed, so two sessions that differ just in which rows
    // they hold, or in the ring's identity, print alike.
    if (const auto* on = std::get_if<SelectModeUpdate::On>(&step.update.value)) {
        *out << "on ring " << on->state.ring << " of " << on->state.rowCount << ", "
             << on->state.selection.size() << " selected, ";
    } else {
        *out << "off, ";
    }
    PrintTo(step.result, out);
}

namespace {

using sim::MailScenario;
using sim::MailWindowFocus;

struct MailSelectModeActionsTest : ::testing::Test, MailActionsRig {
    // Base classes are constructed before members, so the rig's fake, scheduler and actions
    // already exist when this is built from them.
    MailSelectModeActions select{fake, scheduler, actions.navigation()};

    void SetUp() override { scripted = false; }

    // Message ids in the order the viewer shows them. A position in this vector is the row index
    // that the ring and the selections are written in.
    std::vector<std::string> rows() const {
        std::vector<std::string> ids;
        // Kept in a local because the loop walks pointers to messages: a temporary state inside
        // the range expression could be destroyed before the loop body runs.
        const sim::MailState now = state();
        for (const sim::MailMessage* message :
             now.rowsOf(std::get<sim::MailViewer>(now.window(MailScenario::viewer)->content))) {
            ids.push_back(message->messageId);
        }
        return ids;
    }
    /// Mail's selection as row indexes.
    std::set<int> mailSelection() const {
        const std::vector<std::string> shown = rows();
        const sim::MailState now = state();
        std::set<int> indexes;
        for (const std::string& id :
             std::get<sim::MailViewer>(now.window(MailScenario::viewer)->content).selection) {
            // An id that is not among the shown rows maps to rows().size(), an index no row has,
            // so a comparison with the expected rows fails instead of passing over it.
            indexes.insert(static_cast<int>(std::distance(shown.begin(), std::ranges::find(shown, id))));
        }
        return indexes;
    }
    // Changes Mail's model directly, without going through a step, which is how a test makes Mail
    // differ from the session. An index past the last row throws from at().
    void selectInMail(const std::set<int>& indexes) {
        const std::vector<std::string> shown = rows();
        std::vector<std::string> ids;
        for (const int index : indexes) {
            ids.push_back(shown.at(static_cast<std::size_t>(index)));
        }
        mail->model().select(MailScenario::viewer, ids);
    }
    /// The row's identity as Mail shows it, read through a session started on it.
    SelectMode session(const std::set<int>& selected, int ring) {
        // Starting with only the ring row selected puts the ring on it and yields its identity.
        // Mail and the session are then both given the wanted selection, so they agree again. For
        // session({0}, 2), the start happens on row 2, then Mail selects row 0 and the session's
        // selection becomes {0} while its ring stays at 2.
        selectInMail({ring});
        const SelectModeStepResult started = select.start(CommandContext::messageList, pid());
        selectInMail(selected);
        settle();
        SelectMode mode = std::get<SelectModeUpdate::On>(started.update.value).state;
        mode.selection = selected;
        return mode;
    }
    MailWindowFocus viewerFocus() const { return state().window(MailScenario::viewer)->focus; }
    // Returns null when the step ended the session. The pointer reaches into the step passed in,
    // so it must not be used after that step is gone or overwritten.
    static const SelectMode* on(const SelectModeStepResult& step) {
        const auto* going = std::get_if<SelectModeUpdate::On>(&step.update.value);
        return going ? &going->state : nullptr;
    }
    // The argument is evaluated before the call, so the step has already returned when the
    // scheduler settles.
    SelectModeStepResult settled(SelectModeStepResult step) {
        settle();
        return step;
    }
};

TEST_F(MailSelectModeActionsTest, StartPutsTheRingOnMailsSelection) {
    struct Case {
        std::string name;
        std::function<MailScenario()> scenario;
        CommandContext context;
        // Empty means that the start must succeed.
        std::optional<FailureReason> failure;
        // Compared only for a start that succeeds; a case with a failure leaves the loop body
        // before this is read.
        std::size_t selected;
    };
    // The two large cases sit on either side of the limit: 1000 selected rows start a session and
    // 1001 are refused.
    const std::vector<Case> cases{
        {"the newest selected", MailScenario::defaultMail, CommandContext::messageList, std::nullopt, 1},
        {"nothing selected", [] { return MailScenario::defaultMail().selection(0); },
         CommandContext::messageList, FailureReason::nothingSelected, 0},
        {"a thousand selected", [] { return MailScenario::defaultMail().selection(1000); },
         CommandContext::messageList, std::nullopt, 1000},
        {"one more than a session may hold", [] { return MailScenario::defaultMail().selection(1001); },
         CommandContext::messageList, FailureReason::tooManySelected, 1001},
        {"from the reading pane",
         [] { return MailScenario::defaultMail().selection(3).focus(MailWindowFocus::message); },
         CommandContext::readingPane, std::nullopt, 3},
        {"a window without a list", [] { return MailScenario::defaultMail().dialog(); },
         CommandContext::messageList, FailureReason::messageListNotFound, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        show(test.scenario());
        const SelectModeStepResult started = settled(select.start(test.context, pid()));
        if (test.failure) {
            EXPECT_EQ(on(started), nullptr);
            ASSERT_TRUE(started.result.failure);
            EXPECT_EQ(started.result.failure->reason, *test.failure);
            continue;
        }
        ASSERT_NE(on(started), nullptr) << ::testing::PrintToString(started);
        EXPECT_EQ(started.result, ActionResult::ok());
        const SelectMode& mode = *on(started);
        EXPECT_EQ(mode.ring, 0) << "the lowest selected row, as focus is on no row";
        EXPECT_EQ(mode.selection.size(), test.selected);
        // Sizes could match while the rows differ, so the indexes themselves are compared with
        // those read from Mail's model.
        EXPECT_EQ(mode.selection, mailSelection());
        EXPECT_EQ(mode.rowCount, static_cast<int>(rows().size()));
        ASSERT_TRUE(mode.ringIdentity);
        EXPECT_TRUE(mode.ringIdentity->isKnown());
        // This also holds for the case that began with focus on the message, so starting moves the
        // focus to the list.
        EXPECT_EQ(viewerFocus(), MailWindowFocus::messageList);
    }
}

TEST_F(MailSelectModeActionsTest, TheRingBuildsASelectionAndOpensItsRow) {
    show(MailScenario::defaultMail().selection(1));
    ASSERT_GE(rows().size(), 4u);
    const std::vector<std::string> shown = rows();
    SelectModeStepResult step = settled(select.start(CommandContext::messageList, pid()));
    // Each entry acts on the session left by the one before, so their order matters. The ring goes
    // from 0 to 2 with the selection still {0}, the toggle adds row 2, and after one step up two
    // toggles add row 1 and take it out again.
    for (const auto& [name, next, ring, selection] :
         std::vector<std::tuple<std::string, std::function<SelectModeStepResult(const SelectMode&)>, int,
                                std::set<int>>>{
             {"down", [&](const SelectMode& mode) { return select.moveRing(mode, 1, pid()); }, 1, {0}},
             {"down", [&](const SelectMode& mode) { return select.moveRing(mode, 1, pid()); }, 2, {0}},
             {"toggle", [&](const SelectMode& mode) { return select.toggle(mode, pid()); }, 2, {0, 2}},
             {"up", [&](const SelectMode& mode) { return select.moveRing(mode, -1, pid()); }, 1, {0, 2}},
             {"toggle", [&](const SelectMode& mode) { return select.toggle(mode, pid()); }, 1, {0, 1, 2}},
             {"toggle again", [&](const SelectMode& mode) { return select.toggle(mode, pid()); }, 1, {0, 2}},
         }) {
        SCOPED_TRACE(name);
        ASSERT_NE(on(step), nullptr) << ::testing::PrintToString(step);
        // The session handed to the step lives inside the old value of step, which is overwritten
        // only once the call has returned.
        step = settled(next(*on(step)));
        ASSERT_NE(on(step), nullptr) << ::testing::PrintToString(step);
        EXPECT_EQ(on(step)->ring, ring);
        EXPECT_EQ(on(step)->selection, selection);
        EXPECT_EQ(mailSelection(), selection) << "Mail holds what the session holds";
        ASSERT_TRUE(on(step)->ringIdentity);
    }
    // The ring is on row 1, which is not in the selection {0, 2}. Opening replaces that selection
    // with the ring row alone, ends the session and moves the focus to the message.
    const SelectModeStepResult opened = settled(select.open(*on(step), pid()));
    EXPECT_EQ(opened, (SelectModeStepResult{SelectModeUpdate::off(), ActionResult::ok()}));
    EXPECT_EQ(mailSelection(), std::set<int>{1});
    EXPECT_EQ(viewerFocus(), MailWindowFocus::message);
}

TEST_F(MailSelectModeActionsTest, AMoveKeepsTheRingInsideTheList) {
    show(MailScenario::defaultMail().selection(1));
    const int last = static_cast<int>(rows().size()) - 1;
    const SelectMode atLast = session({0}, last);

    // Drops the calls made while the session was set up, so the loop below sees only those of the
    // move.
    fake.clearCallLog();
    EXPECT_EQ(select.moveRing(atLast, 1, pid()),
              (SelectModeStepResult{SelectModeUpdate::on(atLast), ActionResult::ok()}));
    for (const sim::FakeAXCall& call : fake.callLog()) {
        EXPECT_NE(call.attribute, "AXScrollToVisible") << "a ring that cannot move scrolls nothing";
    }

    SelectMode pastTheEnd = atLast;
    pastTheEnd.ring = last + 5;
    pastTheEnd.rowCount = last + 10;
    // The ring is brought back to the last row before the move is applied. With 10 rows, last is 9
    // and the session claims ring 14 of 19: down stays at 9 and up gives 8. Moving first and
    // limiting afterwards would give 9 for both.
    for (const auto& [by, ring] : {std::pair{1, last}, std::pair{-1, last - 1}}) {
        SCOPED_TRACE(by);
        const SelectModeStepResult moved = select.moveRing(pastTheEnd, by, pid());
        ASSERT_NE(on(moved), nullptr);
        EXPECT_EQ(on(moved)->ring, ring) << "the list shrank below the ring";
        EXPECT_EQ(on(moved)->rowCount, last + 1);
        EXPECT_EQ(on(moved)->selection, std::set<int>{0});
    }
    EXPECT_EQ(mailSelection(), std::set<int>{0}) << "a move leaves Mail's selection alone";
}

TEST_F(MailSelectModeActionsTest, StepsOnAListThatNoLongerMatchesEndTheSession) {
    struct Case {
        std::string name;
        // Runs after the session is made, so whatever it changes in Mail or in the session is
        // something the step has to discover.
        std::function<void(MailSelectModeActionsTest&, SelectMode&)> before;
        bool open;
        SelectModeStepResult expected;
        std::set<int> mailAfter;
    };
    // The three outcomes all end the session and differ in the result that is reported.
    const SelectModeStepResult changed = MailSelectModeActions::selectionChanged();
    const SelectModeStepResult notKept{SelectModeUpdate::off(),
                                       ActionResult::fails(FailureReason::selectionNotKept)};
    const SelectModeStepResult keeping{SelectModeUpdate::off(), ActionResult::ok()};
    const std::vector<Case> cases{
        {"Mail's selection changed elsewhere",
         [](auto& test, SelectMode&) {
             test.selectInMail({0, 3});
         },
         false,
         changed,
         {0, 3}},
        {"the ring row shows another message",
         [](auto&, SelectMode& mode) { mode.ringIdentity->subject = "Something else"; },
         false,
         changed,
         {0}},
        {"the ring row is unknown",
         [](auto&, SelectMode& mode) { mode.ringIdentity.reset(); },
         true,
         changed,
         {0}},
        {"the ring row is the only one selected",
         [](auto& test, SelectMode& mode) {
             // Session and Mail agree here, so this is no mismatch. Toggling the ring row off
             // would leave nothing selected; the step ends the session with success instead and
             // Mail keeps row 2.
             mode.selection = {2};
             test.selectInMail({2});
         },
         false,
         keeping,
         {2}},
        {"Mail does not take the rows",
         [](auto& test, SelectMode&) {
             // With no time set for the list selection, Mail never takes the rows the step writes
             // and stays on row 0.
             sim::MailWriteTimes refusing;
             refusing.listSelection = std::nullopt;
             test.writes.reset();
             test.writes.emplace(*test.mail, test.fake, test.scheduler, refusing);
         },
         false,
         notKept,
         {0}},
        {"open on a row Mail does not select",
         [](auto& test, SelectMode&) {
             sim::MailWriteTimes refusing;
             refusing.listSelection = std::nullopt;
             test.writes.reset();
             test.writes.emplace(*test.mail, test.fake, test.scheduler, refusing);
         },
         true,
         notKept,
         {0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        show(MailScenario::defaultMail().selection(1));
        SelectMode mode = session({0}, 2);
        test.before(*this, mode);
        settle();
        // Read after the case's preparation has settled, so only the step and its own settling
        // count towards the time.
        const double began = scheduler.now().secondsSince2001;
        const SelectModeStepResult step =
            settled(test.open ? select.open(mode, pid()) : select.toggle(mode, pid()));
        EXPECT_EQ(step, test.expected);
        EXPECT_EQ(mailSelection(), test.mailAfter);
        // A step may report the rows as not kept only after Mail has had the whole write-back span
        // to show them.
        if (test.expected == notKept) {
            EXPECT_GE(scheduler.now().secondsSince2001 - began,
                      MailSelectModeActions::writeBackSpan.inSeconds());
        }
    }
}

TEST_F(MailSelectModeActionsTest, TheRingFrameIsTheVisiblePartOfItsRow) {
    show(MailScenario::defaultMail().selection(60));
    const std::optional<platform::AXRect> first = select.ringFrame(0, pid());
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->size.height, sim::MailListGeometry::rowHeight);
    // Row 59 exists but is out of view and row 600 does not exist, yet both give no frame, so a
    // caller cannot tell the two apart from this result.
    EXPECT_EQ(select.ringFrame(59, pid()), std::nullopt) << "a row below the visible part";
    EXPECT_EQ(select.ringFrame(600, pid()), std::nullopt) << "no such row";
    // The selected rows are counted whether or not they are in view: all 60 are expected, row 59
    // included.
    ASSERT_TRUE(select.selectedIndexes(pid()));
    EXPECT_EQ(select.selectedIndexes(pid())->size(), 60u);
    EXPECT_TRUE(select.scrollBar(element("w1/list")));
}

/// Select Mode's steps on the system clock over the desktop program's Mail, which takes what is
/// written to it on a queue of its own after `times`: whatever Mail spends on a change counts
/// against the steps' spans, as it does for a person.
struct SelectModeOnTheSystemClock {
    explicit SelectModeOnTheSystemClock(sim::MailWriteTimes times) : writes(mail, fake, dispatch, times) {
        life.activate();
        events.setFrontmost(mail.pid());
    }

    std::vector<std::string> rows() const {
        const sim::MailState state = mail.model().state();
        std::vector<std::string> ids;
        for (const sim::MailMessage* message :
             state.rowsOf(std::get<sim::MailViewer>(state.window(MailScenario::viewer)->content))) {
            ids.push_back(message->messageId);
        }
        return ids;
    }
    std::vector<std::string> selection() const {
        // The ids are returned by value, so they are copied out before a temporary state would end
        // with this statement.
        return std::get<sim::MailViewer>(mail.model().state().window(MailScenario::viewer)->content)
            .selection;
    }

    // Members are built in the order they are declared, and many take references to earlier ones.
    // The clock and the dispatcher therefore come first, and writes, which uses mail, fake and
    // dispatch, comes last and is destroyed first.
    platform::SystemClock clock;
    platform::ThreadDispatch dispatch;
    sim::FakeAX fake{clock};
    sim::FakeEventServices events{clock, dispatch.mainQueue()};
    sim::FakeWorkspace workspace;
    MailFocus focus{fake, clock};
    ListNavigation navigation{{fake, clock, events, workspace, focus}};
    MailSelectModeActions select{fake, clock, navigation};
    sim::SimulatedMail mail{fake, MailScenario::desktopMail()};
    sim::MailLife life{mail, workspace};
    sim::MailWrites writes;
};

/// How many of the elements in `before` are gone or changed in `after`.
std::size_t givenAnew(const std::map<sim::FakeAXNodeId, std::uint64_t>& before,
                      const std::map<sim::FakeAXNodeId, std::uint64_t>& after) {
    // Elements that appear only in after are not counted. With revisions {1: 5, 2: 7, 3: 1} before
    // and {1: 5, 2: 8, 4: 1} after, the result is 2: element 2 changed and element 3 is gone.
    return static_cast<std::size_t>(std::ranges::count_if(before, [&after](const auto& element) {
        const auto found = after.find(element.first);
        return found == after.end() || found->second != element.second;
    }));
}

TEST(MailSelectModeActionsOnTheSystemClockTest, ToggleAndOpenSucceedWhenMailTakesTheRowsWithinTheirSpan) {
    // Mail takes the rows halfway through the span the steps read them back in: the other half is
    // for the rest of the step, which an unoptimised build on a busy machine needs. That half is
    // no measure of what a change costs Mail, so the step also counts what the change gave anew: a
    // tree that gives each row anew on every change takes longer than any span on a full mailbox.
    sim::MailWriteTimes slow;
    slow.listSelection = MailSelectModeActions::writeBackSpan.inSeconds() / 2;
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "toggle");
        // A new rig for each pass, so opening does not begin with the selection that toggling left
        // in Mail.
        SelectModeOnTheSystemClock rig(slow);
        const std::vector<std::string> rows = rig.rows();
        ASSERT_GE(rows.size(), 3u);
        // Puts the ring on row 2 by starting with that row alone. Mail and the session are then
        // both set to row 0, so they match while the ring is on an unselected row.
        rig.mail.model().select(MailScenario::viewer, {rows[2]});
        const SelectModeStepResult started = rig.select.start(CommandContext::messageList, rig.mail.pid());
        const auto* on = std::get_if<SelectModeUpdate::On>(&started.update.value);
        ASSERT_NE(on, nullptr) << ::testing::PrintToString(started);
        SelectMode mode = on->state;
        rig.mail.model().select(MailScenario::viewer, {rows[0]});
        mode.selection = {0};

        const platform::AXElement app = rig.fake.createApplication(rig.mail.pid());
        // Taken after the selection was set up, so the count covers only what changed from here
        // on.
        const auto before = fixtures::revisionsBelow(rig.fake, app);
        const SelectModeStepResult step =
            open ? rig.select.open(mode, rig.mail.pid()) : rig.select.toggle(mode, rig.mail.pid());
        EXPECT_EQ(step.result, ActionResult::ok()) << ::testing::PrintToString(step);
        EXPECT_LT(givenAnew(before, fixtures::revisionsBelow(rig.fake, app)), rows.size())
            << "Mail gave anew more elements than it shows rows";
        const std::vector<std::string> kept =
            open ? std::vector<std::string>{rows[2]} : std::vector<std::string>{rows[0], rows[2]};
        // Nothing is settled before this read: the step must itself have waited until Mail took
        // the rows. The ids are compared in order, so a toggle has to leave row 0 before row 2.
        EXPECT_EQ(rig.selection(), kept);
    }
}

} // namespace
} // namespace kestrova
