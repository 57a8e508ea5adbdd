/*
 * Checks that a simulated Mail shows, through a fake Accessibility port, the window tree, sidebar,
 * selections and failures its scenario asks for. A scenario is built first and handed with a
 * FakeAX to a SimulatedMail; a test then turns a node key into an element through the mail's
 * facade and reads it, with the AX helpers or with raw port calls. Time comes from a SimScheduler,
 * so the cost of a time-out is measured without waiting for it. The dates test at the end needs
 * neither port nor scheduler and looks only at the state a scenario produces.
 */
#include "sim/mail/MailScenario.hpp"

#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <deque>
#include <gtest/gtest.h>
#include <set>

namespace kestrova::sim {
namespace {

using platform::AXElement;

// The two failures differ: absent means the queue ran dry, gaveUp means the element limit stopped
// the search with elements still waiting, so nothing is known about those.
enum class ListSearch { found, absent, gaveUp };

// Gives nullopt both when the attribute cannot be read and when its value is not a string, so a
// comparison such as role == "AXTable" is simply false in either case. The string is copied out
// because the value it lives in ends with this function.
std::optional<std::string> text(FakeAX& ax, const AXElement& element, const std::string& name) {
    const auto value = AX::attribute(ax, element, name);
    const auto* found = value ? value->as<std::string>() : nullptr;
    return found ? std::optional(*found) : std::nullopt;
}

/// The message-list search of the focus reader: breadth first, at most 2000 elements, children
/// read down to depth 11, never into web areas, rows or cells.
ListSearch searchList(FakeAX& ax, const AXElement& window) {
    // Taking from the front and adding at the back makes the search breadth first. The number
    // beside each element is its depth, with the window at 0.
    std::deque<std::pair<AXElement, int>> queue{{window, 0}};
    for (int taken = 0; !queue.empty(); ++taken) {
        // Reached only while the queue still holds something, so a tree of exactly 2000 elements
        // ends as absent; it takes a 2001st element to give up.
        if (taken == 2000) {
            return ListSearch::gaveUp;
        }
        // Copied rather than bound by reference, because the next line destroys the queue's front
        // entry while both parts are still needed.
        const auto [element, depth] = queue.front();
        queue.pop_front();
        const auto role = text(ax, element, "AXRole");
        // Tested before the depth limit below, so a table at depth 12 is still found although its
        // children would not be read. The window itself, at depth 0, can't match. The identifier
        // is read only for tables, which saves a port call on other elements.
        if (depth >= 1 && role == "AXTable" && text(ax, element, "AXIdentifier") == "Mail.messageList") {
            return ListSearch::found;
        }
        // Elements at depth 11 still have their children queued, at depth 12; those are looked at
        // but not opened. A list at depth 13 is therefore out of reach.
        if (depth >= 12 || role == "AXWebArea" || role == "AXRow" || role == "AXCell") {
            continue;
        }
        for (const AXElement& child : AX::children(ax, element, 200, false)) {
            queue.emplace_back(child, depth + 1);
        }
    }
    return ListSearch::absent;
}

// The scheduler must be declared before the fake, which is constructed from it, since members are
// initialised in the order of declaration.
struct MailScenarioTest : ::testing::Test {
    SimScheduler scheduler;
    FakeAX fake{scheduler};

    AXElement focusedWindow(const SimulatedMail& mail) {
        const auto value = AX::attribute(fake, fake.createApplication(mail.pid()), "AXFocusedWindow");
        return *value->as<AXElement>();
    }
    // The key must name a node the facade has at this moment, as the result is used without a
    // check. Call it again after a change to the model that may rebuild the node.
    AXElement element(const SimulatedMail& mail, const std::string& key) {
        return fake.element(*mail.facade().node(key));
    }
};

TEST_F(MailScenarioTest, TheListIsFoundUnlessItLiesJustBeyondTheSearch) {
    // Each scenario ends the search in a different way: a list within reach, one below the depth
    // limit, which lets the queue run dry, and one behind more elements than the limit allows.
    const std::vector<std::pair<std::string, ListSearch>> cases{
        {"default", ListSearch::found}, {"deep", ListSearch::absent}, {"crowded", ListSearch::gaveUp}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // Each case gets its own fake, so no element or process of an earlier case is left to be
        // found. It hides nothing of the fixture but the scheduler is shared.
        FakeAX caseFake{scheduler};
        MailScenario scenario = MailScenario::defaultMail();
        if (name == "deep") {
            scenario.listBeyondSearchDepth();
        } else if (name == "crowded") {
            scenario.listBeyondSearchElements();
        }
        SimulatedMail mail(caseFake, scenario);
        const auto window =
            AX::attribute(caseFake, caseFake.createApplication(mail.pid()), "AXFocusedWindow");
        EXPECT_EQ(searchList(caseFake, *window->as<AXElement>()), expected);
    }
}

TEST_F(MailScenarioTest, ALabelWalkFailsOnRowsTooWideAndReadsTheDefaultOnes) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        FakeAX caseFake{scheduler};
        MailScenario scenario = MailScenario::defaultMail();
        if (wide) {
            scenario.rowsTooWideForLabels();
        }
        SimulatedMail mail(caseFake, scenario);
        const AXElement row = caseFake.element(*mail.facade().node("w1/row/<plan-3@home.example>"));
        const AXBudget budget = AXBudget::starting(scheduler, Duration::seconds(1), Duration::seconds(0.5),
                                                   Duration::seconds(0.005));
        std::set<std::string> found;
        std::map<std::string, std::string> values;
        // Both branches make the same call through this lambda, so the width of the rows is the
        // only difference between the failing walk and the one that succeeds. It writes into found
        // and values by reference.
        const auto walk = [&] {
            AX::collectValues(caseFake, row, {"Mail.messageList.cell.view.subjectLabel"}, 6, 50, budget,
                              found, values);
        };
        if (wide) {
            // Too wide a row must end in an exception; a walk that returned quietly with the label
            // missing would fail here.
            EXPECT_THROW(walk(), AXFailure);
        } else {
            walk();
            // If the walk had not collected the label, the index operator would insert an empty
            // string, and the comparison would fail instead of reading something that is not
            // there.
            EXPECT_EQ(values["Mail.messageList.cell.view.subjectLabel"], "Re: Holiday plans");
        }
    }
}

TEST_F(MailScenarioTest, ACollapsedSidebarIsThereButNarrowerThanALine) {
    SimulatedMail mail(fake, MailScenario::defaultMail().collapsedSidebar());
    const auto size = AX::size(AX::attribute(fake, element(mail, "w1/sidebar"), "AXSize"));
    // A missing or unreadable size has to stop the test here, since the width is read through the
    // result on the next line. This is also what shows that the collapsed sidebar still has an
    // element.
    ASSERT_TRUE(size);
    EXPECT_LT(size->width, 20);
}

TEST_F(MailScenarioTest, TheSidebarShowsSectionsThenAccountsWithNestedMailboxes) {
    // The language changes the titles of sections and built-in smart mailboxes, while names such
    // as Inbox, Drafts and Today stay as they are in the expected rows below.
    SimulatedMail mail(fake, MailScenario::defaultMail().language("fr"));
    const AXElement outline = element(mail, "w1/sidebar");
    std::vector<std::string> rows;
    for (const AXElement& row : AX::elements(fake, outline, "AXRows", 1000)) {
        // A row's nesting is not visible in the flat AXRows list; only its disclosure level tells
        // it. The level is dereferenced below, so a row without one is not allowed for.
        const auto level = AX::attribute(fake, row, "AXDisclosureLevel");
        const AXElement cell = AX::children(fake, row, 5, false).front();
        // Two spaces are put in front for each level: Home at level 0 has none, Projects at level
        // 1 has two and Kestrova at level 2 has four. A cell without a description shows as a
        // question mark and so fails the comparison with its place in the list visible.
        rows.push_back(std::string(static_cast<std::size_t>(*level->as<std::int64_t>()) * 2, ' ') +
                       text(fake, cell, "AXDescription").value_or("?"));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Favoris",
                                              "  Inbox",
                                              "  Clients",
                                              "  Toutes les boîtes de réception",
                                              "  Avec drapeau",
                                              "  Tous les messages envoyés",
                                              "  Tous les brouillons",
                                              "  Me le rappeler",
                                              "Boîtes intelligentes",
                                              "  Today",
                                              "Home",
                                              "  Inbox",
                                              "  Drafts",
                                              "  Sent",
                                              "  Junk",
                                              "  Trash",
                                              "  Archive",
                                              "  Projects",
                                              "    Kestrova",
                                              "    Garden",
                                              "  Receipts",
                                              "Work",
                                              "  Inbox",
                                              "  Drafts",
                                              "  Sent",
                                              "  Junk",
                                              "  Trash",
                                              "  Archive",
                                              "  Clients"}));
    // The limit of 10 leaves room for surplus rows, so a second selected row would be counted and
    // not cut off.
    const auto selected = AX::elements(fake, outline, "AXSelectedRows", 10);
    ASSERT_EQ(selected.size(), 1u);
    // Inbox occurs in several sections, so its name would not tell which one is selected. The row
    // that discloses it does: it must be the account row Home.
    const auto parent = AX::attribute(fake, selected.front(), "AXDisclosedByRow");
    EXPECT_EQ(*parent->as<AXElement>(), element(mail, "w1/side/Home"));
}

TEST_F(MailScenarioTest, AVeryLargeSelectionIsSelectedRowForRow) {
    SimulatedMail mail(fake, MailScenario::defaultMail().selection(1500));
    const AXElement list = element(mail, "w1/list");
    // The count is asked for directly, without fetching rows, so it gives the full 1500 whatever
    // limit the fetch below uses.
    EXPECT_EQ(fake.attributeValueCount(list, "AXSelectedRows").value, 1500);
    // Only the first 50 of the 1500 rows are fetched. The size is asserted before back() is used,
    // which needs a list that is not empty.
    const auto rows = AX::elements(fake, list, "AXSelectedRows", 50);
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(AX::attribute(fake, rows.back(), "AXSelected"), platform::AXValue(true));
}

// One row of the table below: the scenario is set up, the call is made once, and both its error
// code and its cost in virtual time are compared.
struct FailureCase {
    std::string name;
    MailScenario scenario;
    /// One call to Mail made through the port, with the usual half-second time-out.
    std::function<platform::AXError(FakeAX&, SimulatedMail&)> call;
    // The error code the port returns; success is an expected answer too, for Mail that is slow
    // but still within the time-out.
    platform::AXError answer;
    /// Virtual seconds the call took.
    double took;
};

// Builds a call that reads one attribute of the node under a key. Both strings are captured by
// value, since the call runs long after this function has returned.
std::function<platform::AXError(FakeAX&, SimulatedMail&)> reading(std::string key, std::string attribute) {
    return [key, attribute](FakeAX& fake, SimulatedMail& mail) {
        // The key is looked up when the call runs, not when the table is built, so the element
        // belongs to the mail as it is by then. A missing node becomes element 0, and the case
        // ends in a failed comparison of codes.
        const AXElement element = fake.element(mail.facade().node(key).value_or(0));
        // Must come before the read, because it sets how long that read may wait. A hung Mail then
        // costs 0.5 s, while a slow one answers after 0.45 s and still succeeds.
        fake.setMessagingTimeout(element, 0.5f);
        return fake.copyAttributeValue(element, attribute).error;
    };
}

TEST_F(MailScenarioTest, FailingMailAnswersThroughThePortAsItsScenarioSays) {
    const std::string newest = "<plan-3@home.example>";
    const std::string pane = "w1/pane/" + newest + "/web";
    const std::string app(MailScenario::applicationKey);
    const std::string list(MailScenario::viewerListKey);
    // The rows come in contrasts. An error alone costs no time: the failing press gives
    // cannotComplete after 0 s, the hung Mail gives the same code after 0.5 s. A rule for AXRows
    // leaves AXRole of the same list working, whereas the rule for the pane names neither call nor
    // attribute and so also catches a plain read of its role.
    const std::vector<FailureCase> cases{
        {"hung Mail costs the whole time-out", MailScenario::hungMail(), reading(app, "AXRole"),
         platform::AXErrorCode::cannotComplete, 0.5},
        {"slow Mail answers just in time", MailScenario::slowMail(), reading(app, "AXRole"),
         platform::AXErrorCode::success, 0.45},
        {"slow Mail stays slow under its next pid", MailScenario::slowMail(),
         [app](FakeAX& fake, SimulatedMail& mail) {
             // Stopping and starting are two changes, so the model really passes through a state
             // in which Mail is not running, as in a relaunch.
             mail.model().change([](MailState& state) { state.running = false; });
             mail.model().change([](MailState& state) {
                 state.pid = 5000;
                 state.running = true;
             });
             // The inner call is built and run only after the relaunch, so it looks up the
             // application element of the process with pid 5000.
             return reading(app, "AXRole")(fake, mail);
         },
         platform::AXErrorCode::success, 0.45},
        {"an untrusted process", MailScenario::untrustedProcess(), reading(app, "AXRole"),
         platform::AXErrorCode::apiDisabled, 0},
        {"an attribute that fails",
         MailScenario::defaultMail().failing(list, {FakeAXCallKind::copyAttributeValue, "AXRows"}),
         reading(list, "AXRows"), platform::AXErrorCode::failure, 0},
        {"the same element's other attributes answer",
         MailScenario::defaultMail().failing(list, {FakeAXCallKind::copyAttributeValue, "AXRows"}),
         reading(list, "AXRole"), platform::AXErrorCode::success, 0},
        {"a press that fails",
         MailScenario::defaultMail().failingPress("Mail.menuBar.messageMenu.archive",
                                                  platform::AXErrorCode::cannotComplete),
         [](FakeAX& fake, SimulatedMail& mail) {
             // The item is found by its full path from the menu bar, through the menu that holds
             // it, while the scenario names it by its identifier alone.
             const auto item = mail.facade().node("menubar/Mail.menuBar.messageMenu/menu/"
                                                  "Mail.menuBar.messageMenu.archive");
             return fake.performAction(fake.element(item.value_or(0)), "AXPress");
         },
         platform::AXErrorCode::cannotComplete, 0},
        {"an element that fails in every call, shown anew",
         MailScenario::defaultMail().failing(pane,
                                             {std::nullopt, std::nullopt, platform::AXErrorCode::noValue}),
         [pane, newest](FakeAX& fake, SimulatedMail& mail) {
             // Selecting nothing and then the message again takes the pane away and shows it anew.
             // The failure has to hold for the key, not just for the element that was there at
             // first.
             mail.model().select(MailScenario::viewer, {});
             mail.model().select(MailScenario::viewer, {newest});
             return reading(pane, "AXRole")(fake, mail);
         },
         platform::AXErrorCode::noValue, 0},
    };
    for (const FailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A clock, port and mail of its own for every row keep virtual time and state, such as the
        // pid changed above, from reaching the next row.
        SimScheduler clock;
        FakeAX ax{clock};
        SimulatedMail mail(ax, row.scenario);
        // Taken once the mail is set up, so that only the call itself is measured.
        const double start = clock.now().secondsSince2001;
        EXPECT_EQ(row.call(ax, mail), row.answer);
        // The difference of two large clock values is not exact in floating point, hence the small
        // tolerance.
        EXPECT_NEAR(clock.now().secondsSince2001 - start, row.took, 1e-6);
    }
}

TEST(MailScenarioDates, TheDesktopsMailIsDatedInTheDaysBeforeNowWithItsNewestAFewMinutesOld) {
    constexpr double now = 1'900'000'000;
    const MailState state = MailScenario::desktopMail().newMailWaiting().datedBefore(now).state();
    // The starting values lie at the far ends, so the first message replaces them. With no
    // messages at all newest would stay 0 and the check below would fail.
    double newest = 0;
    double oldest = now;
    // Waiting mail counts as well, because the newest message may be one that has not arrived yet.
    // Pointers keep the two vectors from being copied.
    for (const std::vector<MailMessage>* messages : {&state.messages, &state.incoming}) {
        for (const MailMessage& message : *messages) {
            newest = std::max(newest, message.date);
            oldest = std::min(oldest, message.date);
        }
    }
    // Five minutes before now is 1,899,999,700 here. Whole seconds of this size are exact in a
    // double, so plain equality is enough.
    EXPECT_EQ(newest, now - 5 * 60);
    EXPECT_GT(oldest, now - 60 * 86400) << "within weeks, not years";
    // Redating must not reorder the inbox: the message that leads it in the scenario still comes
    // first.
    EXPECT_EQ(state.messagesIn(MailScenario::inbox()).front()->messageId, "<plan-3@home.example>")
        << "the order stays";
}

} // namespace
} // namespace kestrova::sim
