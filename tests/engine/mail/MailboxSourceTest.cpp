/*
 * Exercises the way from Mail's "Move to" menu to a moved message, and the way through the sidebar
 * to a shown mailbox. The menu is read into a tree of nodes, MailboxList flattens it into entries,
 * and an entry is then resolved by its titles and pressed, or handed to goTo. Most tests first
 * call show(), which builds a simulated Mail on a virtual clock; the others fill a hand-made menu
 * in a rig without Mail. Pressing and its effect are separate steps, so tests run the scheduler
 * until idle before they look at the model.
 */
#include "engine/mail/MailboxSource.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MailboxSidebar.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

using MailboxSource::MenuRead;
using MailboxSource::Resolved;
using MailboxSource::Result;
using platform::AXElement;
using sim::FakeAXCallKind;
using sim::FakeAXNodeId;
using Titles = std::vector<std::string>;

namespace code = platform::AXErrorCode;

// Serves two purposes in PressFailures: as a deadline it is translated to AbsoluteTime::never(),
// as a latency it makes Mail never answer.
constexpr double noDeadlineSeconds = std::numeric_limits<double>::infinity();

const Titles kestrova{"Home", "Projects", "Kestrova"};
// The message that the press tests follow. It starts in Home/Inbox and is among the selected
// messages of the default scenario.
const std::string sourceNewest = "<plan-3@home.example>";

/// Every mailbox of the scenario's accounts, depth first in menu order.
std::vector<Titles> mailboxPaths(const sim::MailState& state) {
    std::vector<Titles> paths;
    // The lambda calls itself, so it needs a named std::function type; with plain auto it could
    // not refer to itself in its own initialiser. A parent is added before its children, which
    // gives Home/Projects ahead of Home/Projects/Kestrova.
    std::function<void(const Titles&, const std::vector<sim::MailMailbox>&)> add =
        [&](const Titles& parent, const auto& mailboxes) {
            for (const sim::MailMailbox& mailbox : mailboxes) {
                Titles path = parent;
                path.push_back(mailbox.name);
                paths.push_back(path);
                add(path, mailbox.children);
            }
        };
    // An account is no mailbox: it takes no messages.
    for (const sim::MailAccount& account : state.accounts) {
        add({account.name}, account.mailboxes);
    }
    return paths;
}

} // namespace

namespace MailboxSource {
// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in the named namespace and
// not in the unnamed one around it.
void PrintTo(const Result& result, std::ostream* out) {
    *out << (result.succeeded ? "success" : "failure ") << (result.failure ? rawValue(*result.failure) : "");
}
} // namespace MailboxSource

// Keeps the three states of `enabled` apart in failure messages: a dash means that the item gave
// no state, which is not the same as disabled. Children are only counted, to keep large trees
// readable.
void PrintTo(const MailboxMenuNode& node, std::ostream* out) {
    *out << "'" << node.title << "' " << (node.enabled ? (*node.enabled ? "enabled" : "disabled") : "-")
         << " " << node.children.size() << " children";
}

namespace {

std::vector<Titles> displayPaths(const std::vector<MailboxEntry>& entries) {
    std::vector<Titles> paths;
    for (const MailboxEntry& entry : entries) {
        paths.push_back(entry.displayPath);
    }
    return paths;
}

/// The simulated Mail with its menus pressable and its elements writable, on a virtual clock.
struct Rig {
    // Leaves `mail`, `effects` and `writes` empty, for tests that build their own menu. Helpers
    // that go through rig->mail must not be called until show() has run.
    Rig() = default;
    explicit Rig(const sim::MailScenario& scenario)
        : mail(std::in_place, fake, scenario),
          effects(std::in_place, *mail, fake, scheduler, scheduler, scenario.menuQuirks()),
          writes(std::in_place, *mail, fake, scheduler) {}

    // The order of the members matters. `effects` and `writes` are built from *mail, and all three
    // from the fake and the scheduler, so these come first and are destroyed last.
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    std::optional<sim::SimulatedMail> mail;
    std::optional<sim::MailEffects> effects;
    std::optional<sim::MailWrites> writes;
};

struct MailboxSourceTest : ::testing::Test {
    std::unique_ptr<Rig> rig = std::make_unique<Rig>();

    // Replaces the whole rig, clock included. Elements, node ids and times taken before belong to
    // the former rig and must be fetched again.
    void show(const sim::MailScenario& scenario) { rig = std::make_unique<Rig>(scenario); }

    // Virtual time of the current rig, so a deadline has to be computed after show().
    AbsoluteTime now() const { return rig->scheduler.now(); }

    MenuRead readTree(bool stopIfDisabled = false) {
        return MailboxSource::readMenuTree(rig->fake, rig->scheduler, rig->mail->pid(),
                                           MailboxList::moveToMenuItem(), stopIfDisabled);
    }

    // Fails the test but still returns an empty list when the menu could not be read, so that
    // callers need not handle the other outcomes.
    std::vector<MailboxMenuNode> nodes() {
        const MenuRead read = readTree();
        const auto* tree = std::get_if<MenuRead::Read>(&read.value);
        EXPECT_TRUE(tree);
        return tree ? tree->nodes : std::vector<MailboxMenuNode>{};
    }

    std::vector<MailboxEntry> entries() { return MailboxList::entries(nodes(), true); }

    // Reads the whole menu again on each call, so the entry reflects the menu at that moment.
    // ASSERT macros need a void function, so a missing path adds a failure and answers an empty
    // entry.
    MailboxEntry entry(const Titles& displayPath) {
        for (const MailboxEntry& entry : entries()) {
            if (entry.displayPath == displayPath) {
                return entry;
            }
        }
        ADD_FAILURE() << "no entry " << fmt::format("{}", fmt::join(displayPath, "/"));
        return MailboxEntry({}, {});
    }

    // Reaches the item through the simulation's own facade and not through the code under test, so
    // resolve() has an independent starting point.
    AXElement moveToItem() {
        const auto node = rig->mail->facade().node(
            fmt::format("menubar/{}/menu/{}", MailMenuIdentifier::messageMenu, MailMenuIdentifier::moveTo));
        EXPECT_TRUE(node);
        return rig->fake.element(node.value_or(0));
    }

    Resolved resolve(const Titles& path, std::vector<std::optional<int>> hints, bool exact) {
        return MailboxSource::resolveMailbox(rig->fake, rig->scheduler, moveToItem(), path, hints, exact);
    }

    /// The node of the mailbox item at `path`, found by titles alone.
    FakeAXNodeId itemNode(const Titles& path) {
        const Resolved resolved = resolve(path, {}, true);
        const auto* found = std::get_if<Resolved::Found>(&resolved.value);
        EXPECT_TRUE(found);
        return found ? rig->fake.nodeOf(found->item).value_or(0) : 0;
    }

    Result press(const MailboxEntry& entry, AbsoluteTime deadline = AbsoluteTime::never(),
                 bool exact = false) {
        return MailboxSource::press(rig->fake, rig->scheduler, entry, MailboxList::moveToMenuItem(),
                                    rig->mail->pid(), deadline, exact);
    }

    // The state is kept in a local variable because `message` points into it. A message that no
    // longer exists reads as "gone", so a comparison fails with a clear text instead of following
    // a null pointer.
    std::string mailboxOf(const std::string& messageId) const {
        const sim::MailState state = rig->mail->model().state();
        const sim::MailMessage* message = state.message(messageId);
        return message ? fmt::format("{}", fmt::join(message->mailbox, "/")) : "gone";
    }

    // Returns a copy, so later changes to the model do not show in it. The scenario must have its
    // viewer window open, as the result is dereferenced unchecked.
    sim::MailWindow viewerWindow() const {
        return *rig->mail->model().state().window(sim::MailScenario::viewer);
    }
};

TEST_F(MailboxSourceTest, TheTreeOfTheDefaultMailListsItsMailboxes) {
    show(sim::MailScenario::defaultMail());
    // Compares whole lists, so a mailbox in the wrong place fails as much as a missing one.
    EXPECT_EQ(displayPaths(entries()), mailboxPaths(rig->mail->model().state()));
    const MenuRead read = readTree();
    EXPECT_EQ(std::get<MenuRead::Read>(read.value).enabled, true);
}

TEST_F(MailboxSourceTest, ADisabledMenuItemStopsTheReadOnlyWhenAsked) {
    show(sim::MailScenario::defaultMail());
    // An empty selection leaves nothing to move, which disables the "Move to" item.
    rig->mail->model().select(sim::MailScenario::viewer, {});
    rig->fake.clearCallLog();
    // Stopping early is still a successful read: it reports the disabled state with an empty list,
    // and not a missing item.
    EXPECT_EQ(readTree(true), (MenuRead{MenuRead::Read{false, {}}}));
    for (const sim::FakeAXCall& call : rig->fake.callLog()) {
        // The tree read fetches an item's title and state in one call, logged under this joined
        // name, so its absence shows that the submenu was left alone.
        EXPECT_NE(call.attribute, "AXTitle,AXEnabled") << "no mailbox item is read";
    }
    const MenuRead read = readTree(false);
    EXPECT_EQ(std::get<MenuRead::Read>(read.value).enabled, false);
    EXPECT_FALSE(std::get<MenuRead::Read>(read.value).nodes.empty());
}

TEST_F(MailboxSourceTest, TellsAMissingItemFromMailNotAnswering) {
    // Without its identifier the item cannot be recognised although the menu bar answers. Without
    // a menu bar, in the second half, there is nothing to search, and that counts as Mail not
    // responding.
    show(sim::MailScenario::defaultMail().withoutIdentifier(std::string(MailMenuIdentifier::moveTo)));
    EXPECT_EQ(readTree(), MenuRead{MenuRead::MenuItemMissing{}});
    EXPECT_EQ(press(MailboxEntry(kestrova, {})), Result::failed(FailureReason::menuItemMissing));

    show(sim::MailScenario::defaultMail().noMenuBar());
    EXPECT_EQ(readTree(), MenuRead{MenuRead::NotResponding{}});
    EXPECT_EQ(press(MailboxEntry(kestrova, {})), Result::failed(FailureReason::mailNotResponding));
}

/// A menu bar built by hand: Message › Move to, the tests fill in its submenu.
struct HandMadeMenu {
    static constexpr std::int32_t pid = 91;

    // Links the bar to the application twice, as a child and through the AXMenuBar attribute. The
    // struct keeps a reference to the rig's fake, so show() must not be called while it is in use.
    explicit HandMadeMenu(sim::FakeAX& fake) : fake(fake) {
        const FakeAXNodeId app = fake.addApplication(pid);
        const FakeAXNodeId bar = fake.addChild(app, {{"AXRole", "AXMenuBar"}});
        fake.setAttribute(app, "AXMenuBar", fake.element(bar));
        const FakeAXNodeId message =
            fake.addChild(bar, {{"AXRole", "AXMenuBarItem"},
                                {"AXIdentifier", std::string(MailMenuIdentifier::messageMenu)}});
        const FakeAXNodeId messageMenu = fake.addChild(message, {{"AXRole", "AXMenu"}});
        moveTo = fake.addChild(messageMenu, {{"AXRole", "AXMenuItem"},
                                             {"AXIdentifier", std::string(MailMenuIdentifier::moveTo)},
                                             {"AXEnabled", true}});
        top = fake.addChild(moveTo, {{"AXRole", "AXMenu"}});
    }

    FakeAXNodeId item(FakeAXNodeId menu, const std::string& title) {
        return fake.addChild(menu, {{"AXRole", "AXMenuItem"}, {"AXTitle", title}, {"AXEnabled", true}});
    }

    // Items of a deeper level hang below an AXMenu element, not directly below their parent item,
    // so each level of the menu takes two nodes.
    FakeAXNodeId submenu(FakeAXNodeId item) { return fake.addChild(item, {{"AXRole", "AXMenu"}}); }

    MenuRead read(sim::SimScheduler& scheduler) {
        return MailboxSource::readMenuTree(fake, scheduler, pid, MailboxList::moveToMenuItem(), false);
    }

    sim::FakeAX& fake;
    FakeAXNodeId moveTo = 0;
    FakeAXNodeId top = 0;
};

// Counts levels of items: an empty list gives 0, a list of items without children gives 1.
int depthOf(const std::vector<MailboxMenuNode>& nodes) {
    int deepest = 0;
    for (const MailboxMenuNode& node : nodes) {
        deepest = std::max(deepest, 1 + depthOf(node.children));
    }
    return deepest;
}

TEST_F(MailboxSourceTest, ReadsSixLevelsDeep) {
    HandMadeMenu menu(rig->fake);
    FakeAXNodeId level = menu.top;
    // Nests eight levels so that the menu goes deeper than MailboxList::maxDepth. The read still
    // succeeds and merely leaves out what lies below that depth.
    for (int depth = 1; depth <= 8; ++depth) {
        level = menu.submenu(menu.item(level, fmt::format("Level {}", depth)));
    }
    const MenuRead read = menu.read(rig->scheduler);
    EXPECT_EQ(depthOf(std::get<MenuRead::Read>(read.value).nodes), MailboxList::maxDepth);
}

TEST_F(MailboxSourceTest, OneItemCountServesEveryLevel) {
    HandMadeMenu menu(rig->fake);
    // 1500 below the first item leave 500 for the second and everything below it.
    for (const int size : {1500, 1500}) {
        const FakeAXNodeId inside = menu.submenu(menu.item(menu.top, "Account"));
        for (int index = 0; index < size; ++index) {
            menu.item(inside, fmt::format("Mailbox {}", index));
        }
    }
    const MenuRead read = menu.read(rig->scheduler);
    const auto& nodes = std::get<MenuRead::Read>(read.value).nodes;
    ASSERT_EQ(nodes.size(), 2U);
    EXPECT_EQ(nodes[0].children.size(), 1500U);
    // The count is shared by all levels: 2000 less the two accounts and the 1500 mailboxes of the
    // first leaves 498. Numbering starts at 0, so the last one kept is "Mailbox 497".
    EXPECT_EQ(nodes[1].children.size(), 498U) << "2000 items in all, the two account items among them";
    EXPECT_EQ(nodes[1].children.back().title, "Mailbox 497");
}

TEST_F(MailboxSourceTest, SeparatorsAndUnreadableItems) {
    HandMadeMenu menu(rig->fake);
    // An empty title marks a separator. It gets a submenu here only to show that "Hidden" is not
    // picked up.
    const FakeAXNodeId separator = rig->fake.addChild(menu.top, {{"AXRole", "AXMenuItem"}, {"AXTitle", ""}});
    menu.item(menu.submenu(separator), "Hidden");
    const FakeAXNodeId broken = menu.item(menu.top, "Broken");
    rig->fake.injectFault(broken,
                          {FakeAXCallKind::copyMultipleAttributeValues, std::nullopt, code::cannotComplete});
    rig->fake.addChild(menu.top, {{"AXRole", "AXMenuItem"}, {"AXTitle", "Quiet"}});
    rig->fake.clearCallLog();

    const MenuRead read = menu.read(rig->scheduler);
    // The first two nodes both have an empty title and differ in their state: the separator has
    // none, while the unreadable item counts as disabled. "Quiet" could be read but has no
    // AXEnabled, so its state stays empty.
    EXPECT_EQ(
        std::get<MenuRead::Read>(read.value).nodes,
        (std::vector<MailboxMenuNode>{{"", std::nullopt, {}}, {"", false, {}}, {"Quiet", std::nullopt, {}}}));
    for (const sim::FakeAXCall& call : rig->fake.callLog()) {
        EXPECT_FALSE(call.node == separator && call.attribute == "AXChildren")
            << "a separator's submenu is not sought";
    }
}

TEST_F(MailboxSourceTest, ResolvesByTitleWithOrWithoutTrustingHints) {
    show(sim::MailScenario::defaultMail());
    const Titles garden{"Home", "Projects", "Garden"};
    const FakeAXNodeId gardenNode = itemNode(garden);
    ASSERT_NE(gardenNode, 0U);
    struct Case {
        Titles path;
        // One position per path element, counted from 0 within its own menu. {0, 6, 2} means the
        // first account, its seventh item and the third item in that submenu.
        std::vector<std::optional<int>> hints;
        bool exact;
        // An empty value means that NotFound is expected.
        std::optional<FakeAXNodeId> found;
        std::string why;
    };
    const std::vector<Case> cases{
        {garden, {0, 6, 2}, false, gardenNode, "hints where the titles are"},
        {garden, {1, 0, 0}, false, gardenNode, "stale hints give way to the titles"},
        {garden, {1, 0, 0}, true, gardenNode, "exact ignores the hints"},
        {{"Home", "Projects", "Garden…"}, {}, true, gardenNode, "a trailing ellipsis is dropped"},
        {{"Home", "Projects", "Gard"}, {}, false, std::nullopt, "a title must match"},
        {{"Home", "Receipts", "Old"}, {}, false, std::nullopt, "no submenu on the way"},
    };
    for (const Case& test : cases) {
        const Resolved resolved = resolve(test.path, test.hints, test.exact);
        if (test.found) {
            const auto* found = std::get_if<Resolved::Found>(&resolved.value);
            ASSERT_TRUE(found) << test.why;
            EXPECT_EQ(rig->fake.nodeOf(found->item), test.found) << test.why;
        } else {
            EXPECT_EQ(resolved, Resolved{Resolved::NotFound{}}) << test.why;
        }
    }

    rig->fake.clearCallLog();
    EXPECT_EQ(resolve({}, {}, false), Resolved{Resolved::NotFound{}});
    EXPECT_TRUE(rig->fake.callLog().empty()) << "an empty path reads nothing";

    // The resolver reads titles one at a time, so the fault is set on the single-attribute call.
    // An unreadable title may have been the one sought, which is why the answer is Unreadable and
    // not NotFound.
    rig->fake.injectFault(gardenNode, {FakeAXCallKind::copyAttributeValue, "AXTitle", code::cannotComplete});
    EXPECT_EQ(resolve(garden, {}, false), Resolved{Resolved::Unreadable{}});
}

TEST_F(MailboxSourceTest, PressingAnEntryMovesTheSelectedMessages) {
    show(sim::MailScenario::defaultMail());
    EXPECT_EQ(press(entry(kestrova)), Result::success());
    // The result covers only the press. The simulated move runs as scheduled work, so the model is
    // checked once that is done.
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(mailboxOf(sourceNewest), "Home/Projects/Kestrova");
}

TEST_F(MailboxSourceTest, AnItemWithoutAnEnabledStateIsPressed) {
    show(sim::MailScenario::defaultMail());
    // The entry is taken while the item still has its state, so only the press meets an item
    // without AXEnabled. A missing state does not count as disabled.
    const MailboxEntry target = entry(kestrova);
    rig->fake.removeAttribute(itemNode(kestrova), "AXEnabled");
    EXPECT_EQ(press(target, AbsoluteTime::never(), true), Result::success());
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(mailboxOf(sourceNewest), "Home/Projects/Kestrova");
}

TEST_F(MailboxSourceTest, PressFailures) {
    struct Case {
        std::string name;
        // Receives the fixture because the loop builds a new rig for each case, and the change has
        // to be made in that one.
        std::function<void(MailboxSourceTest&)> arrange;
        Titles path;
        double deadlineFromNow;
        FailureReason reason;
    };
    const auto fault = [](platform::AXError error) {
        // The error is captured by value, as the returned function outlives the call that made it.
        // itemNode() resolves the item before the fault is in place.
        return [error](MailboxSourceTest& test) {
            test.rig->fake.injectFault(test.itemNode(kestrova),
                                       {FakeAXCallKind::performAction, "AXPress", error});
        };
    };
    const auto nothing = [](MailboxSourceTest&) {};
    // The two AXPress errors lead to different reasons: cannotComplete means that Mail gave no
    // answer, failure that it refused the press. With 0.04 seconds left the press is given up as
    // timed out, just as with a deadline already reached.
    const std::vector<Case> cases{
        {"the selection's own mailbox is disabled",
         nothing,
         {"Home", "Inbox"},
         10,
         FailureReason::menuItemDisabled},
        {"a mailbox that is gone", nothing, {"Home", "Old"}, 10, FailureReason::menuItemMissing},
        {"too little time left", nothing, kestrova, 0.04, FailureReason::timedOut},
        {"Mail does not answer the press", fault(code::cannotComplete), kestrova, 10,
         FailureReason::mailNotResponding},
        {"the press fails", fault(code::failure), kestrova, 10, FailureReason::menuPressFailed},
        {"Mail hangs",
         [](MailboxSourceTest& test) { test.rig->fake.setLatency(test.rig->mail->pid(), noDeadlineSeconds); },
         kestrova, noDeadlineSeconds, FailureReason::mailNotResponding},
        {"the deadline has passed", nothing, kestrova, 0, FailureReason::timedOut},
    };
    for (const Case& test : cases) {
        show(sim::MailScenario::defaultMail());
        test.arrange(*this);
        // The menu search is not part of the press's time left.
        const AbsoluteTime deadline =
            test.deadlineFromNow == noDeadlineSeconds ? AbsoluteTime::never() : now() + test.deadlineFromNow;
        const Result result = press(MailboxEntry(test.path, {}), deadline);
        EXPECT_EQ(result, Result::failed(test.reason)) << test.name;
        // Lets scheduled work finish before the check, so that a move arriving late would be
        // noticed too.
        rig->scheduler.runUntilIdle();
        EXPECT_EQ(mailboxOf(sourceNewest), "Home/Inbox") << test.name;
    }
}

TEST_F(MailboxSourceTest, GoToExpandsACollapsedParentAndShowsTheMailbox) {
    show(sim::MailScenario::defaultMail());
    rig->mail->model().setExpanded({"Home", "Projects"}, false);
    // Starts with the focus in the sidebar, so that finding it in the message list at the end
    // shows that goTo moved it.
    rig->mail->model().focus(sim::MailScenario::viewer, sim::MailWindowFocus::sidebar);
    EXPECT_EQ(MailboxSource::goTo(rig->fake, rig->scheduler, entry(kestrova), rig->mail->pid(), now() + 3),
              Result::success());
    rig->scheduler.runUntilIdle();
    const sim::MailWindow window = viewerWindow();
    EXPECT_EQ(std::get<sim::MailViewer>(window.content).shownMailbox, kestrova);
    EXPECT_EQ(window.focus, sim::MailWindowFocus::messageList);
}

TEST_F(MailboxSourceTest, GoToEndsWithinItsSteps) {
    show(sim::MailScenario::defaultMail());
    MailFocus focus(rig->fake, rig->scheduler);
    rig->mail->model().setExpanded({"Home", "Projects"}, false);
    rig->mail->model().setExpanded({"Work"}, false);
    // Expands Work, then Projects above it, which moves Work down, then asks for Work again.
    const Titles script{"Work", "Projects", "Work"};
    // Holds, for each call of the step function, the names of the rows it was told to skip.
    std::vector<std::set<std::string>> skipped;
    // `skip` holds positions in the current `rows`, and these shift when a row above is expanded.
    // Turning them into names at once makes the calls comparable.
    const MailboxSource::StepFunction expanding = [&](const auto& rows, const std::set<std::size_t>& skip) {
        std::set<std::string> names;
        for (const std::size_t index : skip) {
            names.insert(rows.at(index).name);
        }
        skipped.push_back(names);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& each) {
            // The set for this call has already been added, so size() - 1 is the call's number
            // from 0. A fourth call would make at() throw.
            return each.name == script.at(skipped.size() - 1);
        });
        return MailboxSidebarStep::expand(static_cast<std::size_t>(row - rows.begin()));
    };
    // Three steps are allowed and each one expands a row, so the search ends without a mailbox
    // after the third.
    EXPECT_EQ(
        MailboxSource::goTo(rig->fake, rig->scheduler, rig->mail->pid(), focus, now() + 10, 3, {}, expanding),
        Result::failed(FailureReason::mailboxNotFound));
    EXPECT_EQ(skipped, (std::vector<std::set<std::string>>{{}, {"Work"}, {"Projects", "Work"}}))
        << "expanded rows are known by element, wherever they moved";

    int asked = 0;
    const MailboxSource::StepFunction counting = [&](const auto&, const auto&) {
        ++asked;
        return MailboxSidebarStep::notFound();
    };
    // With 0 steps, and then with a cancellation that is already true, goTo ends before asking for
    // a step, so `asked` stays 0. In the last run a notFound step ends the search at once, though
    // four more steps were allowed.
    EXPECT_EQ(
        MailboxSource::goTo(rig->fake, rig->scheduler, rig->mail->pid(), focus, now() + 10, 0, {}, counting),
        Result::failed(FailureReason::mailboxNotFound));
    EXPECT_EQ(
        MailboxSource::goTo(
            rig->fake, rig->scheduler, rig->mail->pid(), focus, now() + 10, 5, [] { return true; }, counting),
        Result::failed(FailureReason::cancelled));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(
        MailboxSource::goTo(rig->fake, rig->scheduler, rig->mail->pid(), focus, now() + 10, 5, {}, counting),
        Result::failed(FailureReason::mailboxNotFound));
    EXPECT_EQ(asked, 1);
}

TEST_F(MailboxSourceTest, GoToFailsWithoutASidebarOrInTime) {
    show(sim::MailScenario::defaultMail().collapsedSidebar());
    EXPECT_EQ(MailboxSource::goTo(rig->fake, rig->scheduler, entry(kestrova), rig->mail->pid(), now() + 3),
              Result::failed(FailureReason::sidebarNotFound))
        << "a hidden sidebar is not found";

    show(sim::MailScenario::defaultMail());
    // GoToExpandsACollapsedParentAndShowsTheMailbox opens the same parent within 3 seconds; here
    // 0.3 seconds are too short, and the result is timedOut, not mailboxNotFound.
    rig->mail->model().setExpanded({"Home", "Projects"}, false);
    // The expansion's wait runs past the deadline, which the next row read notices.
    EXPECT_EQ(MailboxSource::goTo(rig->fake, rig->scheduler, entry(kestrova), rig->mail->pid(), now() + 0.3),
              Result::failed(FailureReason::timedOut));
}

} // namespace
} // namespace kestrova
