/*
 * Runs the menu bar reader against a simulated Mail and a hand-built wide menu. A lookup derives
 * the item's own top menu from its identifier, searches there and, unless told to stay, in the
 * other top menus, and ends as Found, Missing or Failed with a reason. Check marks, the whole tree
 * and single submenus are read through separate calls with time limits of their own. Latencies set
 * on the fake for one process make Mail slow or hung, and its call log shows how much work a
 * search did.
 */
#include "engine/mail/MailMenuBar.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/accessibility/AX.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace kestrova {
namespace {

using platform::AXElement;
using platform::AXValue;
using sim::FakeAXCall;
using sim::FakeAXCallKind;
using sim::FakeAXNodeId;
using sim::MailScenario;
using ::testing::ElementsAre;
namespace code = platform::AXErrorCode;
namespace ids = MailMenuIdentifier;

// With this deadline, a search is bounded only by the wait for each reply and by the item
// allowance.
constexpr AbsoluteTime noDeadline = AbsoluteTime::never();

/// The top menu an item of Mail's menu bar normally lives in.
std::string topMenuOf(std::string_view identifier) {
    // The search for the dot starts behind the common prefix, so
    // "Mail.menuBar.messageMenu.archive" gives "Mail.menuBar.messageMenu". If no further dot
    // follows, find returns npos and substr keeps the whole text, as with "Mail.menuBar.nowhere".
    const std::size_t end = identifier.find('.', ids::menuBarPrefix.size());
    return std::string(identifier.substr(0, end));
}

// With mustBeInTopMenu true, an item that sits under another top menu is reported as Missing; with
// false it is still found there.
MailMenuItemSpec specOf(std::string_view identifier, bool mustBeInTopMenu = false) {
    return MailMenuItemSpec(identifier, topMenuOf(identifier), mustBeInTopMenu);
}

struct MailMenuBarTest : ::testing::Test {
    // The order matters: the fake is built from the scheduler and the mail from the fake.
    // Destruction runs backwards, so the mail goes while the fake still exists.
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    std::unique_ptr<sim::SimulatedMail> mail;

    void start(const MailScenario& scenario) {
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario);
        // Drops the calls made while the simulated Mail was set up, so tests see only those of
        // their own lookups.
        fake.clearCallLog();
    }
    // Needs start first, as mail is null until then. It also leaves a createApplication entry in
    // the call log, which the deadline test has to allow for.
    AXElement app() { return fake.createApplication(mail->pid()); }
    AbsoluteTime clock() const { return scheduler.now(); }
    // The half second limits the wait for one reply, not the whole search; the deadline does the
    // latter.
    MailMenuBar::Lookup find(std::string_view identifier, bool mustBeInTopMenu = false,
                             AbsoluteTime deadline = noDeadline) {
        return MailMenuBar::find(fake, scheduler, specOf(identifier, mustBeInTopMenu), app(),
                                 Duration::seconds(0.5), deadline);
    }
    // Gives nullopt both when the title cannot be read and when its value is not a string.
    std::optional<std::string> titleOf(const AXElement& element) {
        const auto value = AX::attribute(fake, element, "AXTitle");
        return value && value->is<std::string>() ? std::optional(*value->as<std::string>()) : std::nullopt;
    }
};

// Used by the lookup test and the tree test alike. An identifier added here has to exist in the
// default scenario, under the top menu its own name gives, with a title that is not empty.
const std::vector<std::string_view> everyItem{ids::newMessage,
                                              ids::undo,
                                              ids::deleteItem,
                                              ids::selectAll,
                                              ids::mailboxSearch,
                                              ids::expandAllConversations,
                                              ids::collapseAllConversations,
                                              ids::getNewMail,
                                              ids::goToFavoriteMailbox,
                                              ids::moveToFavoriteMailbox,
                                              ids::send,
                                              ids::reply,
                                              ids::replyAll,
                                              ids::forward,
                                              ids::remindMeLater,
                                              ids::markAsRead,
                                              ids::moveToJunk,
                                              ids::mute,
                                              ids::flagMenu,
                                              ids::toggleFlag,
                                              ids::archive,
                                              ids::moveTo,
                                              ids::services,
                                              ids::copyTo,
                                              ids::organizeByConversation,
                                              ids::smartQuotes,
                                              ids::smartDashes,
                                              ids::sortBy,
                                              ids::sortByDate,
                                              ids::sortByDateSent,
                                              ids::sortAscending,
                                              ids::sortDescending};

TEST_F(MailMenuBarTest, FindsEveryItemWithItsLiveTitleAndState) {
    start(MailScenario::defaultMail());
    for (const std::string_view identifier : everyItem) {
        SCOPED_TRACE(identifier);
        // The strict form fails for an item outside its own top menu, so this also checks that
        // identifiers and menu positions agree.
        const auto lookup = find(identifier, true);
        const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
        // get_if gives null for Missing and Failed; the fatal check ends the test before found is
        // dereferenced.
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->title.has_value());
        EXPECT_FALSE(found->title->empty());
        // Reads the title again from the returned element, which ties the reported title to that
        // very element.
        EXPECT_EQ(found->title, titleOf(found->element));
        // Checks only that the state could be read, not whether the item is enabled.
        EXPECT_TRUE(found->enabled.has_value());
    }
}

// A lost identifier and a forbidden menu both mean Missing, because the search ran and found
// nothing. Without a menu bar no search is possible, so that is Failed with menuBarNotFound.
TEST_F(MailMenuBarTest, MissingMovedAndUnidentifiedItemsGiveTheirAnswers) {
    struct Case {
        std::string name;
        MailScenario scenario;
        bool mustBeInTopMenu;
        MailMenuBar::Lookup expected;
    };
    const std::string archive(ids::archive);
    const std::vector<Case> cases{
        {"without identifier", MailScenario::defaultMail().withoutIdentifier(archive), false,
         MailMenuBar::Missing{}},
        {"under another top menu, only its own searched",
         MailScenario::defaultMail().itemUnderTopMenu(archive, std::string(ids::viewMenu)), true,
         MailMenuBar::Missing{}},
        {"no menu bar", MailScenario::defaultMail().noMenuBar(), false,
         MailMenuBar::Failed{FailureReason::menuBarNotFound}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case gets a fake and a Mail of its own, so a menu bar changed by one scenario
        // cannot affect the next. The fixture's own fake and mail stay unused.
        sim::FakeAX ax{scheduler};
        sim::SimulatedMail shown{ax, entry.scenario};
        const auto lookup =
            MailMenuBar::find(ax, scheduler, specOf(archive, entry.mustBeInTopMenu),
                              ax.createApplication(shown.pid()), Duration::seconds(0.5), noDeadline);
        // Compares which kind of answer came back; the reason is compared separately for Failed,
        // the one alternative here that carries one.
        EXPECT_EQ(lookup.index(), entry.expected.index());
        if (const auto* failed = std::get_if<MailMenuBar::Failed>(&lookup)) {
            EXPECT_EQ(*failed, std::get<MailMenuBar::Failed>(entry.expected));
        }
    }
}

TEST_F(MailMenuBarTest, AnItemUnderAnotherTopMenuIsFoundAfterItsOwn) {
    // The same move that gives Missing in the strict case above; here find keeps its default and
    // goes on to the other top menus.
    start(
        MailScenario::defaultMail().itemUnderTopMenu(std::string(ids::archive), std::string(ids::viewMenu)));
    const auto lookup = find(ids::archive);
    ASSERT_TRUE(std::holds_alternative<MailMenuBar::Found>(lookup));
}

TEST_F(MailMenuBarTest, ASpentDeadlineMakesNoCall) {
    start(MailScenario::defaultMail());
    // Five milliseconds are left, yet the lookup already counts this as spent and gives up before
    // asking Mail anything.
    EXPECT_EQ(find(ids::archive, false, clock() + Duration::seconds(0.005)),
              MailMenuBar::Lookup{MailMenuBar::Failed{FailureReason::timedOut}});
    // The one kind of call allowed is createApplication, made by app() while the arguments were
    // prepared.
    for (const FakeAXCall& call : fake.callLog()) {
        EXPECT_TRUE(call.call == FakeAXCallKind::createApplication) << call.attribute;
    }
}

/// A menu bar of one top menu whose menu holds 200 items, the first three with submenus of 200
/// more: more items than one search examines.
struct WideMenuTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    // Each of these three nodes needs the one before it as parent, so the members cannot be
    // reordered.
    FakeAXNodeId application = fake.addApplication(9);
    FakeAXNodeId bar = fake.addChild(application, {{"AXRole", "AXMenuBar"}});
    FakeAXNodeId top =
        fake.addChild(bar, {{"AXRole", "AXMenuBarItem"}, {"AXIdentifier", "Mail.menuBar.messageMenu"}});

    WideMenuTest() {
        // The search gets the bar from the AXMenuBar attribute of the application, and this getter
        // supplies it by building the element at the time of the call.
        fake.setGetter(application, "AXMenuBar", [this] {
            return platform::AXValueAnswer{code::success, AXValue{fake.element(bar)}};
        });
        const FakeAXNodeId menu = fake.addChild(top, {{"AXRole", "AXMenu"}});
        // Makes 200 items and, below the first three, 3 x 200 more, 800 in all. None is called
        // "nowhere", so no match can end the search early.
        for (int index = 0; index < 200; ++index) {
            const FakeAXNodeId item = fake.addChild(
                menu, {{"AXRole", "AXMenuItem"},
                       {"AXIdentifier", fmt::format("Mail.menuBar.messageMenu.item{}", index)}});
            if (index < 3) {
                const FakeAXNodeId submenu = fake.addChild(item, {{"AXRole", "AXMenu"}});
                for (int inner = 0; inner < 200; ++inner) {
                    // These inner items have no identifier and still have to be examined, so they
                    // use up the allowance.
                    fake.addChild(submenu, {{"AXRole", "AXMenuItem"}});
                }
            }
        }
    }
    MailMenuBar::Lookup find() {
        return MailMenuBar::find(fake, scheduler, specOf("Mail.menuBar.messageMenu.nowhere"),
                                 fake.createApplication(9), Duration::seconds(0.5), noDeadline);
    }
};

// Two ways for a search to end without a deadline: the number of items examined, or one reply that
// never comes.
TEST_F(WideMenuTest, ASlowMailIsBoundedByTheItemAllowanceAndAHungOneByOneTimeOut) {
    // Just under the 0.5 s allowed for a reply, so each call succeeds however long the sum
    // becomes.
    fake.setLatency(9, 0.49);
    EXPECT_EQ(find(), MailMenuBar::Lookup{MailMenuBar::Missing{}});
    std::size_t batches = 0;
    for (const FakeAXCall& call : fake.callLog()) {
        batches += call.call == FakeAXCallKind::copyMultipleAttributeValues ? 1 : 0;
    }
    // One batch of attributes is read per item examined, so the count equals the allowance
    // exactly. Running out of it gives Missing, not Failed.
    EXPECT_EQ(batches, std::size_t(MailMenuBar::searchItemAllowance));

    // No reply arrives within the half second now. The search gives up with mailNotResponding, and
    // the timed-out call is the last in the log, so nothing is tried after it.
    fake.setLatency(9, std::numeric_limits<double>::infinity());
    fake.clearCallLog();
    EXPECT_EQ(find(), MailMenuBar::Lookup{MailMenuBar::Failed{FailureReason::mailNotResponding}});
    EXPECT_EQ(fake.callLog().back().result, code::cannotComplete);
}

TEST_F(MailMenuBarTest, ThousandsOfItemsEndWithinTheLimits) {
    start(MailScenario::defaultMail().thousandsOfMenuItems());
    // This identifier has no dot after the prefix, so its top menu is the identifier itself, which
    // matches no menu; the other top menus are searched as well.
    EXPECT_EQ(find("Mail.menuBar.nowhere"), MailMenuBar::Lookup{MailMenuBar::Missing{}});
    // Allows 60 s in place of the 5 s used by the other tree test, and asks only that a tree comes
    // back.
    const auto tree = MailMenuBar::readTree(fake, scheduler, mail->pid(), Duration::seconds(0.5),
                                            Duration::seconds(60.0), {true, false});
    ASSERT_TRUE(tree.has_value());
}

TEST_F(MailMenuBarTest, MarksReadTheViewMenusCheckMarks) {
    start(MailScenario::defaultMail());
    // Three identifiers that exist and one that does not, to tell an unchecked item from an absent
    // one.
    const std::set<std::string> wanted{std::string(ids::organizeByConversation), std::string(ids::sortByDate),
                                       std::string(ids::sortByDateSent), "Mail.menuBar.viewMenu.nowhere"};
    const auto answer = MailMenuBar::marks(fake, scheduler, wanted, std::string(ids::viewMenu), app(),
                                           Duration::seconds(0.5), Duration::seconds(0.5));
    EXPECT_EQ(answer.at(std::string(ids::organizeByConversation)), true);
    // Both sort items have to be answered, whichever of them is checked.
    EXPECT_EQ(answer.count(std::string(ids::sortByDate)) + answer.count(std::string(ids::sortByDateSent)),
              2u);
    // An item that was not found is left out and not reported as false, so callers must look for
    // the key before using the mark.
    EXPECT_FALSE(answer.contains("Mail.menuBar.viewMenu.nowhere"));
    // A top menu that does not exist gives an empty map even though the wanted items exist
    // elsewhere.
    EXPECT_TRUE(MailMenuBar::marks(fake, scheduler, wanted, "Mail.menuBar.nowhere", app(),
                                   Duration::seconds(0.5), Duration::seconds(0.5))
                    .empty());
}

TEST_F(MailMenuBarTest, TheTreeKeepsOnlyTitlesItMayAndNeverEntersMailboxes) {
    start(MailScenario::defaultMail());
    const auto tree = MailMenuBar::readTree(fake, scheduler, mail->pid(), Duration::seconds(0.5),
                                            Duration::seconds(5.0), {});
    ASSERT_TRUE(tree.has_value());
    // readTree returns the list of top menus; hanging it below an empty node lets one find search
    // them all.
    MailMenuNode root;
    root.children = *tree;
    for (const std::string_view identifier : everyItem) {
        SCOPED_TRACE(identifier);
        const auto node = root.find(identifier);
        ASSERT_TRUE(node.has_value());
        // The title is dropped exactly for identifiers whose titles can contain the user's own
        // content, and has to be present for all others.
        EXPECT_EQ(node->title.has_value(), !ids::titlesWithUserContent().contains(identifier));
        if (ids::mailboxSubmenus().contains(identifier)) {
            // The children are set but empty: the submenu is known to be there and its entries are
            // not listed.
            EXPECT_EQ(node->children, std::vector<MailMenuNode>{});
        }
        // Modifiers and a virtual key mean something only together with a key or glyph, so a node
        // without either carries neither.
        if (!node->keyEquivalent && !node->glyph) {
            EXPECT_FALSE(node->modifiers || node->virtualKey);
        }
    }
    // The projection compares each top menu's optional identifier, so a menu without one simply
    // does not match.
    const auto message =
        std::ranges::find(*tree, std::optional<std::string>(ids::messageMenu), &MailMenuNode::identifier);
    ASSERT_NE(message, tree->end());
    EXPECT_TRUE(message->children.has_value());

    // exchange returns false on the first poll and true from the second on, so the read starts and
    // is then cancelled. The result is nullopt, never the part read so far.
    bool cancelled = false;
    EXPECT_FALSE(MailMenuBar::readTree(fake, scheduler, mail->pid(), Duration::seconds(0.5),
                                       Duration::seconds(5.0), {},
                                       [&] { return std::exchange(cancelled, true); })
                     .has_value());
}

TEST_F(MailMenuBarTest, SubmenuItemsListTitlesOrNothing) {
    start(MailScenario::defaultMail());
    const auto flag = std::get<MailMenuBar::Found>(find(ids::flagMenu));
    const auto items = MailMenuBar::submenuItems(fake, scheduler, flag.element, Duration::seconds(0.5));
    ASSERT_TRUE(items.has_value());
    ASSERT_FALSE(items->empty());
    const auto archive = std::get<MailMenuBar::Found>(find(ids::archive));
    // Archive has no submenu, which is an empty list; nullopt is kept for a read that failed.
    EXPECT_EQ(MailMenuBar::submenuItems(fake, scheduler, archive.element, Duration::seconds(0.5)),
              std::vector<MailMenuBar::SubmenuItem>{});

    // Set only after both lookups, which would be slowed too. One reply of 0.3 s fits into the
    // half second but two take 0.6 s, so here the limit covers the whole read and not each call.
    fake.setLatency(mail->pid(), 0.3);
    EXPECT_FALSE(
        MailMenuBar::submenuItems(fake, scheduler, flag.element, Duration::seconds(0.5)).has_value());
}

} // namespace
} // namespace kestrova
