/*
 * Checks the reading of Mail's message list around an archive. One reading before the command
 * notes the list element, its row count and the selection; a second one, given that first reading,
 * waits for the list to change and answers its new state. Tests drive a simulated Mail through the
 * shared rig, vary when its effects arrive, and compare the answer with the model or with the
 * state at the moment the watch gives up. The last two tests cover how the list is organised and
 * whether an inbox is shown.
 */
#include "engine/mail/ListWatch.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "support/engine/SimulatedMailRig.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>

namespace kestrova {

// GoogleTest finds this printer by looking in the namespace of ListState, so it has to stand
// outside the unnamed namespace below. Without it, failed comparisons would print raw bytes.
void PrintTo(const ListState& state, std::ostream* out) {
    *out << state.rowCount << " rows, selected " << ::testing::PrintToString(state.selectedRows);
}

namespace {

namespace ids = MailMenuIdentifier;

struct ListWatchTest : ::testing::Test {
    testing::SimulatedMailRig rig;
    ListWatch watch{rig.focus, rig.access};

    // Archives as a user would, by finding the item in the message menu and pressing it, so that
    // the simulated Mail applies its configured delays. A failed assertion here leaves only this
    // helper; the calling test goes on.
    void pressArchive() {
        const platform::AXElement app = rig.fake.createApplication(rig.pid());
        const auto found =
            MailMenuBar::find(rig.fake, rig.scheduler, MailMenuItemSpec(ids::archive, ids::messageMenu), app,
                              Duration::seconds(0.5), AbsoluteTime::never());
        ASSERT_TRUE(std::holds_alternative<MailMenuBar::Found>(found));
        ASSERT_EQ(rig.fake.performAction(std::get<MailMenuBar::Found>(found).element, "AXPress"),
                  platform::AXErrorCode::success);
    }

    /// The list as Mail shows it once it has settled: its row count and selected indices.
    ListState shown() {
        // Two seconds of simulated time outlast the delays the cases set, the longest of which is
        // 0.6 s, so the model has reached its final state before it is read.
        rig.scheduler.runUntil(rig.scheduler.now() + 2.0);
        const sim::MailState state = rig.mail->model().state();
        const auto& viewer = std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content);
        const auto rows = state.messagesIn(viewer.shownMailbox);
        ListState list{static_cast<int>(rows.size()), {}};
        // The model keeps the selection as message ids while the watch answers positions, so ids
        // are turned into row indices here. Walking the rows from the top gives the indices in
        // ascending order.
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (std::ranges::find(viewer.selection, rows[index]->messageId) != viewer.selection.end()) {
                list.selectedRows.push_back(static_cast<int>(index));
            }
        }
        return list;
    }
};

TEST_F(ListWatchTest, ReadsTheListBeforeAndAfterAnArchive) {
    sim::MailEffectTimes noNeighbour;
    noNeighbour.neighbour = sim::MailNeighbour::none;
    sim::MailEffectTimes neighbourAbove;
    neighbourAbove.neighbour = sim::MailNeighbour::above;
    sim::MailEffectTimes neverApplied;
    neverApplied.rowsLeave = std::nullopt;
    sim::MailEffectTimes lateSelection;
    lateSelection.neighbourSelected = 0.5;
    sim::MailEffectTimes late;
    late.rowsLeave = 0.6;

    // The expected answer comes from the settled model where the watch should have seen the final
    // list. Where it gives up earlier, the case spells the state out. In the late selection case
    // one of five rows has left but no neighbour is selected yet, so the answer is four rows with
    // an empty selection.
    const struct {
        std::string name;
        sim::MailScenario scenario;
        sim::MailEffectTimes times;
        /// Rows, selected rows and their indices before.
        int rows;
        int selected;
        std::vector<int> indices;
        /// Nothing: what Mail shows once settled.
        std::optional<ListState> after;
    } cases[] = {
        // The newest of five rows is selected; the next one down takes its place.
        {"usual", sim::MailScenario::defaultMail(), {}, 5, 1, {0}, std::nullopt},
        {"second row",
         sim::MailScenario::defaultMail().selection(2),
         neighbourAbove,
         5,
         2,
         {0, 1},
         std::nullopt},
        // Mail selects nothing: the watch waits out its half second and answers the empty selection.
        {"no neighbour", sim::MailScenario::defaultMail(), noNeighbour, 5, 1, {0}, std::nullopt},
        {"list empties",
         sim::MailScenario::defaultMail().selection(5),
         {},
         5,
         5,
         {0, 1, 2, 3, 4},
         std::nullopt},
        // Mail never gets round to it: after half a second the unchanged list is the answer.
        {"unchanged", sim::MailScenario::defaultMail(), neverApplied, 5, 1, {0}, ListState{5, {0}}},
        // The row count changed, but Mail selects the next row only after the watch has given up.
        {"late selection", sim::MailScenario::defaultMail(), lateSelection, 5, 1, {0}, ListState{4, {}}},
        // The rows leave after the watch has given up: it answers the list as it was then.
        {"late", sim::MailScenario::defaultMail(), late, 5, 1, {0}, ListState{5, {0}}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        rig.start(example.scenario, example.times);
        // The check on AXRows further down covers the watch alone, so calls made while starting
        // Mail are dropped first.
        rig.fake.clearCallLog();
        const auto before = watch.before(rig.pid(), true);
        ASSERT_TRUE(before);
        EXPECT_EQ(*before, (ListWatch::Before{rig.element("w1/list"), example.rows, example.selected,
                                              example.indices}));

        pressArchive();
        const auto after = watch.after(*before);
        // The order matters: the watch has already answered when the settled model is consulted,
        // because doing so moves the clock two seconds on and would let late effects arrive.
        EXPECT_EQ(after, example.after ? *example.after : shown());
        for (const sim::FakeAXCall& call : rig.fake.callLog()) {
            EXPECT_FALSE(call.attribute == "AXRows" && call.call != sim::FakeAXCallKind::attributeValueCount)
                << "rows are counted, never fetched";
        }
    }
}

// Indices are read for at most 200 selected rows. With 200 the indices run from 0 to 199. With 201
// the count is still given but the indices are absent, and the second reading then gives nothing,
// as it has no earlier selection to compare with. Nothing is archived here, so the second reading
// of the 200 repeats the first.
TEST_F(ListWatchTest, ReadsSelectedIndicesOnlyForSmallSelections) {
    std::vector<int> twoHundred(200);
    std::iota(twoHundred.begin(), twoHundred.end(), 0);
    for (const std::size_t selected : {200u, 201u}) {
        SCOPED_TRACE(selected);
        rig.start(sim::MailScenario::defaultMail().selection(selected));
        const auto before = watch.before(rig.pid(), true);
        ASSERT_TRUE(before);
        EXPECT_EQ(before->selectedCount, static_cast<int>(selected));
        const bool indexed = selected == 200;
        EXPECT_EQ(before->selectedRows, indexed ? std::optional(twoHundred) : std::nullopt);
        EXPECT_EQ(watch.after(*before),
                  indexed ? std::optional(ListState{before->rowCount, twoHundred}) : std::nullopt);
    }
    EXPECT_EQ(watch.before(rig.pid(), false)->selectedRows, std::nullopt) << "not asked for";
}

TEST_F(ListWatchTest, GivesNothingWhereTheListCannotBeRead) {
    rig.start(sim::MailScenario::defaultMail().composeWindow());
    EXPECT_FALSE(watch.before(rig.pid(), true)) << "no list in a compose window";

    rig.start(sim::MailScenario::defaultMail());
    // An infinite latency stands for a Mail that never replies. The reading has to end with an
    // empty answer instead of hanging or throwing.
    rig.slowDown(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(watch.before(rig.pid(), true));

    rig.start(sim::MailScenario::defaultMail());
    const auto before = watch.before(rig.pid(), true);
    ASSERT_TRUE(before);
    // The fault is set after the first reading has succeeded, so the second one meets it. One
    // unreadable index voids the whole answer; leaving that row out would report a selection Mail
    // does not have.
    rig.fake.injectFault(rig.node("w1/row/<plan-3@home.example>"),
                         sim::FakeAXFault{sim::FakeAXCallKind::copyAttributeValue, "AXIndex",
                                          platform::AXErrorCode::cannotComplete});
    EXPECT_FALSE(watch.after(*before)) << "a row without a readable index";
    rig.mail->model().closeWindow(sim::MailScenario::viewer);
    EXPECT_FALSE(watch.after(*before)) << "the list is gone";
}

// Two facts are told apart here: whether rows are conversations or messages, and the direction of
// the date sort. Sorting by date sent counts as a date sort just like sorting by date, whereas
// sorting by sender leaves the direction empty. If the menu cannot be read, both parts keep their
// defaults, as the last two cases expect.
TEST_F(ListWatchTest, TellsTheListsOrganisationFromTheViewMenusMarks) {
    using Organization = ListWatch::Organization;
    using enum sim::MailSortField;
    const struct {
        std::string name;
        bool byConversation;
        sim::MailSortField sortField;
        bool ascending;
        sim::MailScenario scenario;
        bool hung;
        Organization organization;
    } cases[] = {
        {"conversations, newest first",
         true,
         date,
         false,
         sim::MailScenario::defaultMail(),
         false,
         {SelectionUnit::conversations, DateSort::newestFirst}},
        {"messages, oldest first",
         false,
         date,
         true,
         sim::MailScenario::defaultMail(),
         false,
         {SelectionUnit::messages, DateSort::oldestFirst}},
        {"by date sent",
         true,
         dateSent,
         false,
         sim::MailScenario::defaultMail(),
         false,
         {SelectionUnit::conversations, DateSort::newestFirst}},
        {"by sender",
         false,
         from,
         false,
         sim::MailScenario::defaultMail(),
         false,
         {SelectionUnit::messages, std::nullopt}},
        {"no menu bar", true, date, false, sim::MailScenario::defaultMail().noMenuBar(), false, {}},
        {"hung", true, date, false, sim::MailScenario::defaultMail(), true, {}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        rig.start(example.scenario);
        // The view settings are changed in the running model, before any slowdown, so the hung
        // case holds real settings that the watch still must not report.
        rig.mail->model().change([&](sim::MailState& state) {
            auto& viewer = std::get<sim::MailViewer>(state.windows.front().content);
            viewer.organizedByConversation = example.byConversation;
            viewer.sortField = example.sortField;
            viewer.ascending = example.ascending;
        });
        if (example.hung) {
            rig.slowDown(std::numeric_limits<double>::infinity());
        }
        EXPECT_EQ(watch.listOrganization(rig.pid()), example.organization);
    }
}

// A mailbox nested in the inbox counts as showing it, so the path Home, Inbox, Family expects
// true. A nested path that does not pass through an inbox expects false.
TEST_F(ListWatchTest, TellsWhetherTheSidebarShowsAnInbox) {
    const struct {
        std::string name;
        sim::MailboxPath shown;
        bool archiveItem = true;
        bool inbox;
    } cases[] = {
        {"an account's inbox", {"Home", "Inbox"}, true, true},
        {"another mailbox", {"Home", "Archive"}, true, false},
        {"a mailbox inside another", {"Home", "Projects", "Kestrova"}, true, false},
        {"a mailbox inside the inbox", {"Home", "Inbox", "Family"}, true, true},
        // Mail's language cannot be told without its Archive item, so its inbox names are unknown.
        {"unknown language", {"Home", "Inbox"}, false, false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        sim::MailScenario scenario = sim::MailScenario::defaultMail();
        // With the identifier gone the expected answer is false even though the inbox is on
        // screen: when the names are unknown the watch answers no.
        if (!example.archiveItem) {
            scenario.withoutIdentifier(std::string(ids::archive));
        }
        rig.start(scenario);
        // The case inside the inbox needs a child mailbox called Family, which is added here. It
        // has to exist before showMailbox is given its path.
        rig.mail->model().change([](sim::MailState& state) {
            state.accounts.front().mailboxes.front().children.push_back({"Family"});
        });
        rig.mail->model().showMailbox(sim::MailScenario::viewer, example.shown);
        EXPECT_EQ(watch.showsInbox(rig.pid()), example.inbox);
    }
}

} // namespace
} // namespace kestrova
