/*
 * Runs AXMailPort against a simulated Mail and compares its answers when Mail is normal, slow,
 * hung, has lost a window or shows a sheet. start() builds a fresh simulation and port for a
 * scenario. The tests of the window and menu sides take nodes while Mail is healthy, then apply()
 * a condition and ask again, because the port has to cope with nodes it got earlier. Answers are
 * flattened into plain values or short strings, so one comparison covers a whole case and a
 * mismatch prints legibly. Presses and raises show their effect only after the scheduler has been
 * run forward.
 */
#include "engine/mail/AXMailPort.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MailboxList.hpp"
#include "engine/mail/MailboxSource.hpp"
#include "sim/mail/MailWrites.hpp"
#include "support/engine/SimulatedMailRig.hpp"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace kestrova {
namespace {

namespace ids = MailMenuIdentifier;
using SendAndArchive::CloseLook;

const MessageRowFacts newestRow{"Ada Byron", "Re: Holiday plans", "2026-05-29"};
const std::vector<std::string> composeTokens{"Ada Byron <ada@home.example>", "Ben Ito <ben@home.example>"};

/// What goes wrong with Mail once the port holds its nodes.
enum class Condition { usual, slow, hung, closedWindow, sheet };

// The switch has no default, so a compiler can warn when a new condition lacks a name. The last
// return serves only values outside the enum.
std::string nameOf(Condition condition) {
    switch (condition) {
    case Condition::usual:
        return "usual";
    case Condition::slow:
        return "slow";
    case Condition::hung:
        return "hung";
    case Condition::closedWindow:
        return "closed window";
    case Condition::sheet:
        return "sheet";
    }
    return "?";
}

/// Every call to a slow Mail answers, but a few of them use up a walk's budget.
constexpr double slowCall = 0.2;

// The port is declared last and so destroyed first, before the ties, writes and rig it works with.
struct PortTest : ::testing::Test {
    testing::SimulatedMailRig rig;
    std::unique_ptr<sim::MailWrites> writes;
    // start() does not clear this, so ties recorded under an earlier scenario stay in it.
    ComposeTies ties;
    std::unique_ptr<AXMailPort> port;

    void start(const sim::MailScenario& scenario) {
        // The old writes object was built on the rig's previous Mail, so it has to go before the
        // rig starts another.
        writes.reset();
        rig.start(scenario);
        writes = std::make_unique<sim::MailWrites>(*rig.mail, rig.fake, rig.scheduler);
        port = std::make_unique<AXMailPort>(rig.access, rig.pid(), rig.focus, ties);
    }

    /// The id of the window in front.
    sim::MailWindowId front() const { return rig.mail->model().state().windows.front().id; }

    // `window` matters only for closing and for the sheet; the two latency conditions slow the
    // whole of Mail, whichever window is given.
    void apply(Condition condition, sim::MailWindowId window) {
        switch (condition) {
        case Condition::usual:
            break;
        case Condition::slow:
            rig.slowDown(slowCall);
            break;
        case Condition::hung:
            // With endless latency no call gets an answer, which leaves the port with its own time
            // limits and with what it already holds.
            rig.slowDown(std::numeric_limits<double>::infinity());
            break;
        case Condition::closedWindow:
            rig.mail->model().closeWindow(window);
            break;
        case Condition::sheet:
            rig.mail->model().setOverlay(window, sim::MailOverlay::sheet);
            break;
        }
    }

    /// Which of the named nodes `node` is, by the port's own comparison.
    std::string which(const std::shared_ptr<MailNode>& node,
                      const std::vector<std::pair<std::string, std::shared_ptr<MailNode>>>& named) {
        if (!node) {
            return "none";
        }
        // The first match wins. A node that matches no name gives "another", so with an empty list
        // the result tells only whether the port found a node at all.
        for (const auto& [name, candidate] : named) {
            if (port->isSame(node, candidate)) {
                return name;
            }
        }
        return "another";
    }

    /// The mailbox of the message the default Mail shows selected.
    std::string newestIn() const {
        // A local copy of the state, because `message` points into it and must stay valid until
        // the path is formatted.
        const sim::MailState state = rig.mail->model().state();
        const sim::MailMessage* message = state.message("<plan-3@home.example>");
        return message ? fmt::format("{}", fmt::join(message->mailbox, "/")) : "gone";
    }

    // Each call makes a new node object, so nodes are compared with isSame(), which goes by the
    // element, and not by pointer.
    std::shared_ptr<MailNode> nodeOf(const std::string& key) {
        return std::make_shared<AXNode>(rig.element(key));
    }
};

/// What the window side answers about a reply window in front of the viewer.
struct ComposeSeen {
    std::string focused;
    std::string viewer;
    // Whether a new search from the viewer finds the list. The selected rows are read from the
    // list fetched before the condition set in, so they can be present while this is false.
    bool list = false;
    /// Per selected row: whether its labels were read; nothing when the selection was not read.
    std::optional<std::vector<bool>> selectedFacts;
    ComposeHeaders headers;
    CloseLook look = CloseLook::open;
    // Differs from `look` under a hung Mail: the window does not count as open here, yet
    // closeLook() does not call it gone.
    bool open = false;
    std::optional<std::string> title;
    bool tied = false;
    bool operator==(const ComposeSeen&) const = default;
};

// GoogleTest finds this through argument-dependent lookup; without it a mismatch would print the
// struct as raw bytes. An absent subject or title prints as "-", and the look as its enum number.
void PrintTo(const ComposeSeen& seen, std::ostream* out) {
    const auto text = [](const std::optional<std::string>& value) { return value.value_or("-"); };
    *out << fmt::format("focused {} viewer {} list {} selected {} subject {} recipients {} tokens {} look {} "
                        "open {} title {} tied {}",
                        seen.focused, seen.viewer, seen.list, ::testing::PrintToString(seen.selectedFacts),
                        text(seen.headers.subject), ::testing::PrintToString(seen.headers.recipients),
                        ::testing::PrintToString(seen.headers.recipientTokens), static_cast<int>(seen.look),
                        seen.open, text(seen.title), seen.tied);
}

TEST_F(PortTest, WindowSideAnswersInEveryCondition) {
    const ComposeHeaders fullHeaders{"Re: Holiday plans", std::vector<std::string>{"", ""}, composeTokens};
    // What is left when only the window title could be read. The recipients are absent, not an
    // empty list, so a caller can tell unread from none.
    const ComposeHeaders titleOnly{"Re: Holiday plans", std::nullopt, {}};
    // With 0.2 s per call, a one-second budget is used up after five calls. The tie survives all
    // five conditions, even a closed or hung window, so looking it up must not depend on an answer
    // from Mail. With the compose window closed, focus falls to the viewer, and the list and its
    // rows read as usual.
    const struct {
        Condition condition;
        ComposeSeen seen;
    } cases[] = {
        {Condition::usual,
         {"compose", "viewer", true, std::vector<bool>{true}, fullHeaders, CloseLook::open, true,
          "Re: Holiday plans", true}},
        // Each read answers, but the walks run out of budget: the header search gives way to the
        // title, the uncached list search and the row labels give nothing.
        {Condition::slow,
         {"compose", "viewer", false, std::vector<bool>{false}, titleOnly, CloseLook::open, true,
          "Re: Holiday plans", true}},
        {Condition::hung,
         {"none", "none", false, std::nullopt, {}, CloseLook::open, false, std::nullopt, true}},
        {Condition::closedWindow,
         {"viewer", "viewer", true, std::vector<bool>{true}, {}, CloseLook::gone, false, std::nullopt, true}},
        {Condition::sheet,
         {"compose", "viewer", true, std::vector<bool>{true}, fullHeaders, CloseLook::sheet, true,
          "Re: Holiday plans", true}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(nameOf(example.condition));
        start(sim::MailScenario::defaultMail().composeWindow(sim::MailWindowFocus::toField));
        const sim::MailWindowId composeId = front();
        // The window, viewer and list are fetched before apply(), so the checks below show how the
        // port treats nodes it already holds.
        const auto compose = port->focusedWindow();
        ASSERT_TRUE(compose);
        const auto viewer = port->viewerWindow(compose);
        ASSERT_TRUE(viewer);
        const auto list = port->messageList(viewer, Duration::seconds(1));
        ASSERT_TRUE(list);
        // Ties are recorded against the element, not the node, hence the cast. A cast to a
        // reference throws if the port returned another kind of node.
        const auto& composeElement = dynamic_cast<const AXNode&>(*compose).element;
        ties.record(TiedOriginal{newestRow, dynamic_cast<const AXNode&>(*viewer).element, std::nullopt},
                    composeElement);
        apply(example.condition, composeId);

        const std::vector<std::pair<std::string, std::shared_ptr<MailNode>>> named{{"compose", compose},
                                                                                   {"viewer", viewer}};
        ComposeSeen seen;
        seen.focused = which(port->focusedWindow(), named);
        seen.viewer = which(port->viewerWindow(compose), named);
        seen.list = port->messageList(viewer, Duration::seconds(1)) != nullptr;
        if (const auto rows = port->selectedRows(list, Duration::seconds(1))) {
            // An engaged but empty vector would mean that the selection was read and is empty;
            // without this call it would look like a failed read.
            seen.selectedFacts.emplace();
            for (const SelectedRow& row : *rows) {
                seen.selectedFacts->push_back(row.facts.has_value());
            }
        }
        seen.headers = port->composeHeaders(compose, Duration::seconds(1));
        seen.look = port->closeLook(compose);
        seen.open = port->isOpen(compose);
        seen.title = port->title(compose);
        const auto tie = port->tie(compose);
        // The original was recorded without a message window, so the tie has to come back without
        // one too.
        seen.tied =
            tie && tie->facts == newestRow && port->isSame(tie->viewer, viewer) && !tie->messageWindow;
        EXPECT_EQ(seen, example.seen);
    }
}

// Keeps three outcomes apart: found, a failed search with its reason, and a menu that was searched
// without a match. "?" marks an item whose enabled state could not be read.
std::string describe(const MenuItemLookup& lookup) {
    if (const auto* found = std::get_if<MenuItemLookup::Found>(&lookup.value)) {
        return fmt::format("found {}",
                           found->item.enabled ? (*found->item.enabled ? "enabled" : "disabled") : "?");
    }
    if (const auto* failed = std::get_if<MenuItemLookup::Failed>(&lookup.value)) {
        return fmt::format("failed {}", rawValue(failed->reason));
    }
    return "missing";
}

// A lookup that is neither found nor not found becomes "unresolved", so a Mail that gives no
// answer is not mistaken for one without the mailbox.
std::string describe(const MailboxLookup& lookup) {
    if (const auto* found = std::get_if<MailboxLookup::Found>(&lookup.value)) {
        return fmt::format("found {}", found->enabled ? (*found->enabled ? "enabled" : "disabled") : "?");
    }
    return std::holds_alternative<MailboxLookup::NotFound>(lookup.value) ? "not found" : "unresolved";
}

std::string describe(const MailboxSource::Result& result) {
    if (result.succeeded) {
        return "succeeded";
    }
    // A failure that carries no reason gets its own text, so it cannot pass for one of the
    // expected reasons.
    return result.failure ? std::string(rawValue(*result.failure)) : "failed without a reason";
}

/// What the menu side answers and does with the newest message selected in the viewer.
struct MenuSeen {
    // This and the three mailbox fields hold text from describe(), which spares the cases from
    // building lookup results with nodes in them.
    std::string archive;
    std::optional<std::string> language;
    std::string garden;
    std::string ownInbox;
    std::string missingMailbox;
    PressOutcome pressed = PressOutcome::failed;
    /// Where the newest message is once Mail has had time to act.
    std::string newestIn;
    bool operator==(const MenuSeen&) const = default;
};

void PrintTo(const MenuSeen& seen, std::ostream* out) {
    *out << fmt::format("archive {} language {} garden {} own inbox {} missing {} pressed {} newest in {}",
                        seen.archive, seen.language.value_or("-"), seen.garden, seen.ownInbox,
                        seen.missingMailbox, static_cast<int>(seen.pressed), seen.newestIn);
}

TEST_F(PortTest, MenuSideAnswersInEveryCondition) {
    using enum PressOutcome;
    // The selected message lies in Home/Inbox, so that mailbox is disabled as a target while
    // Garden is enabled; with no selection both are enabled. At 0.2 s per call, calibration's two
    // seconds allow ten calls, too few for it to finish. A sheet on the viewer changes nothing
    // here.
    const struct {
        Condition condition;
        MenuSeen seen;
    } cases[] = {
        {Condition::usual,
         {"found enabled", "en", "found enabled", "found disabled", "not found", pressed, "Home/Archive"}},
        // Without a deadline the look-ups finish, but calibration's two-second search does not.
        {Condition::slow,
         {"found enabled", std::nullopt, "found enabled", "found disabled", "not found", pressed,
          "Home/Archive"}},
        {Condition::hung,
         {"failed mailNotResponding", std::nullopt, "unresolved", "unresolved", "unresolved", notResponding,
          "Home/Inbox"}},
        // Without the viewer nothing is selected: Mail disables the items that act on messages, but
        // not the mailboxes below Move to.
        {Condition::closedWindow,
         {"found disabled", "en", "found enabled", "found enabled", "not found", failed, "Home/Inbox"}},
        {Condition::sheet,
         {"found enabled", "en", "found enabled", "found disabled", "not found", pressed, "Home/Archive"}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(nameOf(example.condition));
        start(sim::MailScenario::defaultMail());
        // Archive and Move to are looked up while Mail is healthy. The mailbox look-ups and the
        // press below then start from nodes that are already held, even when Mail hangs.
        const auto archiveLookup = port->menuItem(MailMenuItemSpec(ids::archive, ids::messageMenu));
        const auto* archive = std::get_if<MenuItemLookup::Found>(&archiveLookup.value);
        ASSERT_TRUE(archive);
        const auto moveToLookup = port->menuItem(MailboxList::moveToMenuItem());
        const auto* moveTo = std::get_if<MenuItemLookup::Found>(&moveToLookup.value);
        ASSERT_TRUE(moveTo);
        apply(example.condition, sim::MailScenario::viewer);

        MenuSeen seen;
        seen.archive = describe(port->menuItem(MailMenuItemSpec(ids::archive, ids::messageMenu)));
        const auto strings = port->strings();
        seen.language = strings ? std::optional(strings->language) : std::nullopt;
        seen.garden = describe(port->mailbox(moveTo->item.node, {"Home", "Projects", "Garden"}, true));
        seen.ownInbox = describe(port->mailbox(moveTo->item.node, {"Home", "Inbox"}, true));
        seen.missingMailbox = describe(port->mailbox(moveTo->item.node, {"Home", "Attic"}, true));
        // Pressing comes last because it moves the selected message, and with it the selection
        // that decides which items are enabled.
        seen.pressed = port->press(archive->item.node);
        // Mail acts on a press some time after the call returns, so the simulation runs on for a
        // second before the message's mailbox is checked.
        rig.scheduler.runUntil(rig.scheduler.now() + 1.0);
        seen.newestIn = newestIn();
        EXPECT_EQ(seen, example.seen);
    }
}

TEST_F(PortTest, AMailboxItemWhoseEnabledStateIsUnreadableIsFoundWithoutOne) {
    // Move To › Home › Projects › Garden: Projects opens a submenu whose first item is itself.
    const std::string garden =
        fmt::format("menubar/{}/menu/{}/menu/0/menu/6/menu/2", ids::messageMenu, ids::moveTo);
    // The two ways to lose the state differ: in one the item lacks the attribute, in the other the
    // read of several attributes at once fails for this item. Neither may make an existing mailbox
    // look missing.
    const struct {
        std::string name;
        std::function<void(sim::FakeAXNodeId)> spoil;
    } cases[] = {
        {"no enabled state", [this](sim::FakeAXNodeId item) { rig.fake.removeAttribute(item, "AXEnabled"); }},
        {"batched read fails",
         [this](sim::FakeAXNodeId item) {
             rig.fake.injectFault(item, sim::FakeAXFault{sim::FakeAXCallKind::copyMultipleAttributeValues,
                                                         std::nullopt, platform::AXErrorCode::failure});
         }},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(sim::MailScenario::defaultMail());
        const auto moveTo = port->menuItem(MailboxList::moveToMenuItem());
        ASSERT_TRUE(std::holds_alternative<MenuItemLookup::Found>(moveTo.value));
        // Spoiled only after start(), which sets up the simulated nodes anew for each case.
        example.spoil(rig.node(garden));
        EXPECT_EQ(describe(port->mailbox(std::get<MenuItemLookup::Found>(moveTo.value).item.node,
                                         {"Home", "Projects", "Garden"}, true)),
                  "found ?");
    }
}

TEST_F(PortTest, FilesTheSelectionByTheMailboxsExactTitles) {
    const MailboxEntry garden({"Home", "Projects", "Garden"}, {});
    // A trailing "…" in a title makes no difference, but "Project" does not match "Projects", so a
    // partial title files nothing. "succeeded" speaks only of the press: with the viewer closed
    // the message stays in the inbox.
    const struct {
        Condition condition;
        MailboxEntry entry;
        std::string result;
        std::string newestIn;
    } cases[] = {
        {Condition::usual, garden, "succeeded", "Home/Projects/Garden"},
        {Condition::usual, MailboxEntry({"Home", "Projects", "Garden…"}, {}), "succeeded",
         "Home/Projects/Garden"},
        {Condition::usual, MailboxEntry({"Home", "Project", "Garden"}, {}), "menuItemMissing", "Home/Inbox"},
        {Condition::usual, MailboxEntry({"Home", "Inbox"}, {}), "menuItemDisabled", "Home/Inbox"},
        // The search for Move to meets the deadline in the middle of a call, which then fails.
        {Condition::slow, garden, "mailNotResponding", "Home/Inbox"},
        {Condition::hung, garden, "mailNotResponding", "Home/Inbox"},
        // The mailbox item reports itself enabled, so it is pressed; nothing is selected to move.
        {Condition::closedWindow, garden, "succeeded", "Home/Inbox"},
        {Condition::sheet, garden, "succeeded", "Home/Projects/Garden"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(nameOf(example.condition) + " " + example.entry.path.back());
        start(sim::MailScenario::defaultMail());
        apply(example.condition, sim::MailScenario::viewer);
        // The deadline is a point in time, not a duration. In the slow case twelve calls of 0.2 s
        // end at 2.4 s, and the thirteenth runs past 2.5 s.
        EXPECT_EQ(describe(port->pressMailbox(example.entry, MailboxList::moveToMenuItem(), rig.now() + 2.5)),
                  example.result);
        rig.scheduler.runUntil(rig.scheduler.now() + 1.0);
        EXPECT_EQ(newestIn(), example.newestIn);
    }
}

TEST_F(PortTest, ReadsTheUnreadStateOfTheSelectedRowsUpToTheStopValue) {
    using States = std::optional<std::vector<std::optional<bool>>>;
    // The four newest messages of the inbox: two unread, then two read.
    const States all = std::vector<std::optional<bool>>{true, true, false, false};
    // The answer has two levels. No list at all means that the selection could not be read, while
    // an empty entry means that one row could not. An empty selection gives an empty list. The
    // stop value is included: stopping at read gives unread, unread, read and leaves out the
    // fourth row.
    const struct {
        std::string name;
        sim::MailScenario scenario;
        Condition condition;
        std::optional<bool> stopAt;
        States states;
        /// A row whose calls, and those of its cell, take 0.45 s each.
        std::string slowRow{};
    } cases[] = {
        {"no stop value", sim::MailScenario::defaultMail().selection(4), Condition::usual, std::nullopt, all},
        {"stop at unread", sim::MailScenario::defaultMail().selection(4), Condition::usual, true,
         std::vector<std::optional<bool>>{true}},
        {"stop at read", sim::MailScenario::defaultMail().selection(4), Condition::usual, false,
         std::vector<std::optional<bool>>{true, true, false}},
        {"nothing selected", sim::MailScenario::defaultMail().selection(0), Condition::usual, std::nullopt,
         std::vector<std::optional<bool>>{}},
        // The rows share one second: the slow row's walk runs past it, and no row after it is read.
        {"slow row", sim::MailScenario::defaultMail().selection(4), Condition::usual, std::nullopt,
         std::vector<std::optional<bool>>{true, std::nullopt, std::nullopt, std::nullopt},
         "w1/row/<news@club.example>"},
        {"slow", sim::MailScenario::defaultMail().selection(4), Condition::slow, std::nullopt, std::nullopt},
        {"hung", sim::MailScenario::defaultMail().selection(4), Condition::hung, std::nullopt, std::nullopt},
        {"closed window", sim::MailScenario::defaultMail().selection(4), Condition::closedWindow,
         std::nullopt, std::nullopt},
        {"compose window in front", sim::MailScenario::defaultMail().composeWindow(), Condition::usual,
         std::nullopt, std::nullopt},
        {"sheet", sim::MailScenario::defaultMail().selection(4).overlay(sim::MailOverlay::sheet),
         Condition::usual, std::nullopt, all},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(example.scenario);
        // front() is the window in front in this scenario, so the closed window case closes the
        // viewer itself.
        apply(example.condition, front());
        if (!example.slowRow.empty()) {
            // Two calls at 0.45 s take 0.9 s and a third would end at 1.35 s, past the shared
            // second. The row before is already read, so its state is kept.
            rig.fake.setNodeLatency(rig.node(example.slowRow), 0.45);
            rig.fake.setNodeLatency(rig.node(example.slowRow + "/cell"), 0.45);
        }
        EXPECT_EQ(port->selectedRowsUnread(example.stopAt), example.states);
    }
}

TEST_F(PortTest, ReadsAtMostAThousandUnreadStates) {
    start(sim::MailScenario::defaultMail().selection(1001));
    const auto states = port->selectedRowsUnread(std::nullopt);
    ASSERT_TRUE(states);
    ASSERT_EQ(states->size(), 1001u);
    // Index 999 is the thousandth row and the last one read. The 1001st still has its place in the
    // list but no value, so positions go on matching the selected rows.
    EXPECT_EQ(states->at(999), false);
    EXPECT_EQ(states->back(), std::nullopt) << "the rows beyond are not read";
}

TEST_F(PortTest, FindsAViewerOtherThanTheGivenWindow) {
    // The given window itself is skipped, so asking from the second viewer leads to the first one
    // behind it and not back to itself.
    start(sim::MailScenario::defaultMail().anotherWindow().dialog());
    // Front to back: the dialog, the second viewer, the first viewer.
    const auto dialog = nodeOf("w3");
    const auto second = nodeOf("w2");
    const auto first = nodeOf("w1");
    const std::vector<std::pair<std::string, std::shared_ptr<MailNode>>> named{{"second", second},
                                                                               {"first", first}};
    EXPECT_EQ(which(port->viewerWindow(dialog), named), "second");
    EXPECT_EQ(which(port->viewerWindow(second), named), "first");

    start(sim::MailScenario::defaultMail().messageWindow());
    // With no names passed, any node found would give "another"; "none" therefore means that the
    // port returned no viewer.
    EXPECT_EQ(which(port->viewerWindow(nodeOf("w1")), {}), "none") << "a message window shows no list";

    start(sim::MailScenario::defaultMail());
    // The 20 dialogs open in front of the viewer, w1. The search covers no more than the first 20
    // windows, so it ends before reaching the viewer.
    for (int dialogs = 0; dialogs < 20; ++dialogs) {
        rig.mail->model().openWindow(sim::MailWindow{.content = sim::MailDialog{"Rules"}});
    }
    EXPECT_EQ(which(port->viewerWindow(nodeOf("w2")), {}), "none") << "the viewer is the 21st window";
}

TEST_F(PortTest, ADialogInFrontOfTheComposeWindowCountsAsASheet) {
    start(sim::MailScenario::defaultMail().composeWindow());
    const auto compose = port->focusedWindow();
    // The dialog is a window of its own and no overlay is set on the compose window, yet
    // closeLook() has to give the same answer as for a sheet.
    rig.mail->model().openWindow(sim::MailWindow{.content = sim::MailDialog{"Send anyway?"}});
    EXPECT_EQ(port->closeLook(compose), CloseLook::sheet);
}

TEST_F(PortTest, RaisesAWindowAndForgetsATie) {
    start(sim::MailScenario::defaultMail().anotherWindow());
    const auto first = nodeOf("w1");
    port->raise(first);
    // The raise takes effect in the simulation later, so time has to pass before the focus is
    // read.
    rig.scheduler.runUntil(rig.scheduler.now() + 0.5);
    EXPECT_TRUE(port->isSame(port->focusedWindow(), first));

    // The order is facts, viewer, message window, and then the element the tie belongs to: here w1
    // is tied to itself as viewer, with w2 as its message window.
    ties.record(TiedOriginal{newestRow, rig.element("w1"), rig.element("w2")}, rig.element("w1"));
    const auto tie = port->tie(first);
    ASSERT_TRUE(tie);
    EXPECT_TRUE(port->isSame(tie->messageWindow, nodeOf("w2")));
    // A newly made node for w1 is enough to forget the tie, because ties are matched by element
    // and not by node object.
    port->forgetTie(nodeOf("w1"));
    EXPECT_FALSE(port->tie(first));

    rig.slowDown(std::numeric_limits<double>::infinity());
    // raise() returns no result to check, so the front window shows the outcome: it is still w1,
    // which the first raise put there.
    port->raise(nodeOf("w2"));
    rig.scheduler.runUntil(rig.scheduler.now() + 0.5);
    EXPECT_EQ(rig.mail->model().state().windows.front().id, 1) << "a hung Mail does not follow";
}

/// A node no Accessibility port made.
class ForeignNode final : public MailNode {};

TEST_F(PortTest, ANodeOfAnotherPortStopsTheProcess) {
    start(sim::MailScenario::defaultMail());
    // Each death check runs in a child process, so the port in this process stays usable for the
    // next one. The second check passes the foreign node as the second argument, so isSame() has
    // to examine both.
    EXPECT_DEATH(port->isOpen(std::make_shared<ForeignNode>()), "node that no Accessibility port made");
    EXPECT_DEATH(port->isSame(nodeOf("w1"), std::make_shared<ForeignNode>()), "");
}

TEST_F(PortTest, ReadsTheSelectedRowsLabels) {
    start(sim::MailScenario::defaultMail());
    // These static reads take the access object, the scheduler and a deadline directly, so they
    // work without a port.
    const auto rows =
        AXMailPort::selectedRows(rig.fake, rig.scheduler, rig.element("w1/list"), rig.now() + 1.0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().row, rig.element("w1/row/<plan-3@home.example>"));
    EXPECT_EQ(rows->front().facts, newestRow);
    EXPECT_EQ(AXMailPort::rowFacts(rig.fake, rig.scheduler, rig.element("w1/row/<bill@shop.example>"),
                                   rig.now() + 1.0),
              (MessageRowFacts{"Corner Shop", "Your receipt", "2026-05-28"}));
    // A deadline equal to the present time leaves no time for even one call, so the facts are
    // absent although the row exists.
    EXPECT_EQ(
        AXMailPort::rowFacts(rig.fake, rig.scheduler, rig.element("w1/row/<bill@shop.example>"), rig.now()),
        std::nullopt)
        << "no time left";

    start(sim::MailScenario::defaultMail().selection(0));
    // An empty selection is a successful read with no rows, which differs from the absent result
    // of a failed read.
    EXPECT_EQ(AXMailPort::selectedRows(rig.fake, rig.scheduler, rig.element("w1/list"), rig.now() + 1.0),
              std::vector<AXMailPort::RowRead>{});
}

} // namespace
} // namespace kestrova
