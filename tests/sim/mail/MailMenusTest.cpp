/*
 * Checks the simulated Mail's menu bar in two ways. Some tests read the whole bar into a tree, run
 * the self check over it and compare which commands it finds unusable, also for scenarios with a
 * damaged or missing menu bar. The others share a fixture with one default Mail, change its model
 * and look items up again by identifier, so they show that titles, enabled states and submenus
 * follow the model.
 */
#include "sim/mail/MailMenus.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/reports/SelfCheck.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/engine/MailMenuReading.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// GoogleTest builds a new fixture for each test, so no test sees another's menus. The scheduler
// must stay declared before the fake that is built on it.
struct MailMenusTest : ::testing::Test {
    SimScheduler scheduler;
    FakeAX fake{scheduler};

    // Reads the language from the model at the time of the call, so the strings fit the menus as
    // they are then. The cast serves only to reach model() through a const reference; nothing is
    // changed through it.
    static std::optional<MailStrings> stringsOf(const SimulatedMail& mail) {
        const std::string language = const_cast<SimulatedMail&>(mail).model().state().language;
        return MailStringCatalog::tables().strings(language);
    }
};

TEST_F(MailMenusTest, TheDefaultMenuBarServesEveryCommandInEveryLanguage) {
    for (const std::string& language : MailStringCatalog::languages()) {
        SCOPED_TRACE(language);
        // Each language gets a fake of its own, so the menu bar read below can only be the one
        // just built.
        FakeAX languageFake{scheduler};
        SimulatedMail mail(languageFake, MailScenario::defaultMail().language(language));
        const auto tree = kestrova::testing::MailMenuReading(languageFake, mail.pid()).tree();
        // The tree is an empty optional when no menu bar could be read, so this must come before
        // it is dereferenced.
        ASSERT_TRUE(tree);
        const SelfCheckReport report = SelfCheck::run(*tree, stringsOf(mail));
        EXPECT_TRUE(report.allPassed())
            << report.summary() << " " << ::testing::PrintToString(report.missingIdentifiers);
        // The language in the report must be the one the scenario was given, not merely one whose
        // strings happen to satisfy the check.
        EXPECT_EQ(report.language, language);
    }
}

// One kind of damage to the default menu bar and the exact commands it must turn off. An empty
// list means that the damage does no harm. The lists are compared as vectors, so their order
// counts too.
struct BrokenMenuCase {
    std::string name;
    std::function<void(MailScenario&)> arrange;
    std::vector<Command> disabled;
};

TEST_F(MailMenusTest, EachBrokenMenuBarTurnsOffItsCommands) {
    // Four commands that go off together when the one archive item is damaged, listed in the order
    // in which the report gives them.
    const std::vector<Command> archiveCommands{Command::archive, Command::archiveThenPrevious,
                                               Command::sendAndArchive, Command::unsubscribeAndBlock};
    const std::vector<BrokenMenuCase> cases{
        {"archive without identifier",
         [](MailScenario& mail) { mail.withoutIdentifier("Mail.menuBar.messageMenu.archive"); },
         archiveCommands},
        {"archive in the Mailbox menu",
         [](MailScenario& mail) {
             // The item keeps its identifier and only changes its top menu, yet archiving goes
             // off. The same move leaves reply working in the next row, so the place matters for
             // some items and not for others.
             mail.itemUnderTopMenu("Mail.menuBar.messageMenu.archive", "Mail.menuBar.mailboxMenu");
         },
         archiveCommands},
        {"reply in the Mailbox menu, where it is still found",
         [](MailScenario& mail) {
             mail.itemUnderTopMenu("Mail.menuBar.messageMenu.reply", "Mail.menuBar.mailboxMenu");
         },
         {}},
        {"Mute without identifier",
         [](MailScenario& mail) { mail.withoutIdentifier("Mail.menuBar.messageMenu.mute"); },
         {Command::toggleMute}},
    };
    for (const BrokenMenuCase& brokenCase : cases) {
        SCOPED_TRACE(brokenCase.name);
        FakeAX caseFake{scheduler};
        MailScenario scenario = MailScenario::defaultMail();
        // The damage is done to the row's own scenario before Mail is built from it, so the menu
        // bar is broken from the start.
        brokenCase.arrange(scenario);
        SimulatedMail mail(caseFake, scenario);
        const auto tree = kestrova::testing::MailMenuReading(caseFake, mail.pid()).tree();
        ASSERT_TRUE(tree);
        EXPECT_EQ(SelfCheck::run(*tree, stringsOf(mail)).disabledCommands(), brokenCase.disabled);
    }
}

TEST_F(MailMenusTest, ARecordingCutOffByThousandsOfItemsMissesEveryLaterMenu) {
    SimulatedMail mail(fake, MailScenario::defaultMail().thousandsOfMenuItems());
    // A recording that is cut off still yields a tree, unlike a Mail without a menu bar, which
    // yields none.
    const auto tree = kestrova::testing::MailMenuReading(fake, mail.pid()).tree();
    ASSERT_TRUE(tree);
    const SelfCheckReport report = SelfCheck::run(*tree, stringsOf(mail));
    // Checked both ways: a command that requires at least one menu item must have a problem, and
    // one that requires none must not have any.
    for (const Command command : allCases<Command>()) {
        EXPECT_EQ(report.problem(command).has_value(), !spec(command).requiredMenuItems.empty())
            << rawValue(command);
    }
}

TEST_F(MailMenusTest, WithoutAMenuBarNothingIsRecorded) {
    SimulatedMail mail(fake, MailScenario::defaultMail().noMenuBar());
    EXPECT_FALSE(kestrova::testing::MailMenuReading(fake, mail.pid()).tree());
}

// Keeps one default Mail for tests that change it as they go. The order of the members matters:
// mail needs the fake of the base class, which is built first, and menus needs the pid of mail.
struct DefaultMenusTest : MailMenusTest {
    SimulatedMail mail{fake, MailScenario::defaultMail()};
    kestrova::testing::MailMenuReading menus{fake, mail.pid()};

    // Answers nullopt when the item is not found, has no AXEnabled or holds something other than a
    // bool there. A missing item therefore fails a comparison with false instead of passing as
    // disabled. The bool is first tested for being there and only then read.
    std::optional<bool> enabled(const std::string& identifier) {
        const auto item = menus.find(identifier);
        const auto value = item ? AX::attribute(fake, *item, "AXEnabled") : std::nullopt;
        return value && value->as<bool>() ? std::optional(*value->as<bool>()) : std::nullopt;
    }

    /// The titles and enabled states of a mailbox submenu's items, nested submenus flattened with
    /// their depth.
    std::vector<std::string> submenuItems(const std::string& identifier) {
        std::vector<std::string> lines;
        addItems(*menus.find(identifier), "", lines);
        return lines;
    }

    // Appends an item and then, indented by two more spaces, whatever its own submenu holds, so a
    // parent comes before its children. Garden, in Projects, in Home, gets four spaces. An item
    // without a submenu adds nothing further, which ends the recursion.
    void addItems(const platform::AXElement& owner, const std::string& indent,
                  std::vector<std::string>& lines) {
        for (const platform::AXElement& child : AX::children(fake, owner, 10, true)) {
            if (menus.text(child, "AXRole") != "AXMenu") {
                continue;
            }
            for (const platform::AXElement& item : AX::children(fake, child, 200, true)) {
                const auto value = AX::attribute(fake, item, "AXEnabled");
                // Here a missing AXEnabled counts as off, while enabled() keeps it apart as
                // nullopt.
                const bool isEnabled = value && value->as<bool>() && *value->as<bool>();
                lines.push_back(indent + menus.text(item, "AXTitle").value_or("") +
                                (isEnabled ? "" : " (off)"));
                addItems(item, indent + "  ", lines);
            }
        }
    }
};

TEST_F(DefaultMenusTest, TogglesAndUndoAreTitledAfterTheSelectionAndTheLastChange) {
    // The selected message is unread and not muted.
    EXPECT_EQ(menus.title("Mail.menuBar.messageMenu.markAsRead"), "Mark as Read");
    EXPECT_EQ(menus.title("Mail.menuBar.messageMenu.mute"), "Mute");
    EXPECT_EQ(menus.title("Mail.menuBar.editMenu.undo"), "Undo");
    EXPECT_EQ(enabled("Mail.menuBar.editMenu.undo"), false);

    // The reader made before these changes is used again and the scheduler is not run in between,
    // so the new titles must be there at once.
    mail.model().setRead("<plan-3@home.example>", true);
    mail.model().setMuted("<plan-3@home.example>", true);
    // Without an undo action the item is plain Undo and is disabled. With one, its name is
    // appended to the title.
    mail.model().change([](MailState& state) { state.undoAction = "Mark as Read"; });
    EXPECT_EQ(menus.title("Mail.menuBar.messageMenu.markAsRead"), "Mark as Unread");
    EXPECT_EQ(menus.title("Mail.menuBar.messageMenu.mute"), "Unmute");
    EXPECT_EQ(menus.title("Mail.menuBar.editMenu.undo"), "Undo Mark as Read");

    // Only titles change with the language; the identifiers used for the lookup stay the same.
    mail.model().setLanguage("de");
    EXPECT_EQ(menus.title("Mail.menuBar.messageMenu.markAsRead"), "Als ungelesen markieren");
    EXPECT_EQ(menus.title("Mail.menuBar.messageMenu.archive"), "Archivieren");
}

TEST_F(DefaultMenusTest, SendNeedsAFocusedComposeWindowAndFilingNeedsASelection) {
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.send"), false);
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.moveTo"), true);

    const MailWindowId compose =
        mail.model().openWindow({.content = MailCompose{}, .focus = MailWindowFocus::body});
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.send"), true);
    // The compose window is still open and focused within Mail, but Send goes off as soon as Mail
    // is not in front.
    mail.model().setFrontmost(false);
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.send"), false);
    mail.model().setFrontmost(true);
    mail.model().closeWindow(compose);

    // With the compose window closed and nothing selected, neither Send nor the filing items have
    // anything to act on.
    mail.model().select(MailScenario::viewer, {});
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.send"), false);
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.moveTo"), false);
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.copyTo"), false);
    EXPECT_EQ(enabled("Mail.menuBar.messageMenu.archive"), false);
}

// Home's Inbox is off because the selected message lies there, while Work's Inbox stays on, so the
// title alone does not decide. Projects appears twice in a row because a mailbox of that name lies
// inside another.
TEST_F(DefaultMenusTest, MailboxSubmenusNestPerAccountAndOfferNotTheSelectionsOwnMailbox) {
    // An account takes no messages itself: its item cannot be pressed.
    EXPECT_THAT(submenuItems("Mail.menuBar.messageMenu.moveTo"),
                ElementsAre("Home (off)", "  Inbox (off)", "  Drafts", "  Sent", "  Junk", "  Trash",
                            "  Archive", "  Projects", "    Projects", "    Kestrova", "    Garden",
                            "  Receipts", "Work (off)", "  Inbox", "  Drafts", "  Sent", "  Junk", "  Trash",
                            "  Archive", "  Clients"));
    EXPECT_THAT(
        submenuItems("Mail.menuBar.mailboxMenu.goToFavoriteMailbox"),
        ElementsAre("Inbox", "Clients", "All Inboxes", "Flagged", "All Sent", "All Drafts", "Remind Me"));
    // Mail's own mailboxes gather messages kept elsewhere: nothing is moved into them.
    EXPECT_THAT(submenuItems("Mail.menuBar.mailboxMenu.moveToFavoriteMailbox"),
                ElementsAre("Inbox", "Clients"));
    // Items of mailbox submenus carry no identifier: they are found by title only.
    const auto moveTo = menus.find("Mail.menuBar.messageMenu.moveTo");
    // Goes down from the Move to item to its menu and on to the first item there, the Home
    // account.
    const auto menu = AX::children(fake, *moveTo, 4, true).front();
    const auto account = AX::children(fake, menu, 200, true).front();
    EXPECT_EQ(menus.text(account, "AXIdentifier"), std::nullopt);
}

} // namespace
} // namespace kestrova::sim
