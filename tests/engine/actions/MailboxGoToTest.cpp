/*
 * Checks how go-to commands find a mailbox: by pressing an item of the favourites menu where that
 * can serve, otherwise by choosing a row in the sidebar. The names to look for come from the
 * strings held by the port, so a test redirects a command by renaming a string, while the
 * simulated Mail itself stays as it is. Archive and reply-later destinations are worked out from
 * the selected messages' account, the settings or the title of a flag colour. Success is judged by
 * the mailbox the viewer shows and by where focus lands.
 */
#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/actions/MailActions.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using sim::MailScenario;
using sim::MailWindowFocus;
namespace ids = MailMenuIdentifier;

/// The Go to Favorite Mailbox item showing the favourite at `index` (Inbox, Clients, then Mail's
/// own All Inboxes, Flagged, All Sent, All Drafts and Remind Me).
std::string favoriteItem(int index) {
    // The index counts from zero in the order above, so Clients is 1, Flagged is 3 and Remind Me
    // is 6.
    return fmt::format("{}/{}/menu/{}/menu/{}", sim::MailMenus::menuBarKey, ids::mailboxMenu,
                       ids::goToFavoriteMailbox, index);
}

/// The default simulated Mail, with the strings it ships: a test may name the mailbox a go-to
/// Command looks for by giving its string another title of the simulated Mail.
struct MailActionsGoToTest : ::testing::Test, MailActionsRig {
    void SetUp() override {
        show(MailScenario::defaultMail());
        port->mailStrings = sim::MailStringCatalog::tables().strings("en");
    }

    // Dereferences the strings, so they must be set when this is called. An existing entry is
    // overwritten and a missing one is added.
    void name(MailString string, std::string title) { port->mailStrings->values[string] = std::move(title); }

    // Leaving out `chosenArchive` stands for a user who has not picked an archive mailbox.
    ActionResult perform(Command command,
                         std::optional<std::vector<std::string>> chosenArchive = std::nullopt) {
        KestrovaSettings settings;
        settings.archiveMailbox = std::move(chosenArchive);
        const ActionResult result = actions.perform(command, CommandContext::messageList, pid(), settings,
                                                    std::nullopt, 0, isCancelled);
        settle();
        return result;
    }

    sim::MailboxPath shown() const {
        return std::get<sim::MailViewer>(state().window(MailScenario::viewer)->content).shownMailbox;
    }
};

TEST_F(MailActionsGoToTest, GoesToAFavouriteByItsMenuItemAndFocusesItsList) {
    // Focus starts away from the list, so finding it there afterwards is the command's doing.
    mail->model().focus(MailScenario::viewer, MailWindowFocus::sidebar);
    fake.clearCallLog();
    EXPECT_EQ(perform(Command::goToFlagged), ActionResult::ok());
    EXPECT_EQ(shown(), sim::MailFavorite::ownMailbox(MailString::flagged));
    EXPECT_EQ(state().window(MailScenario::viewer)->focus, MailWindowFocus::messageList);
    const auto log = fake.callLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [this](const sim::FakeAXCall& call) {
        // Reaching the mailbox alone would not tell the menu from the sidebar; only the logged
        // press on item 3 does.
        return call.call == sim::FakeAXCallKind::performAction && call.node == node(favoriteItem(3));
    }));
}

TEST_F(MailActionsGoToTest, GoesToEachOfMailsOwnMailboxesByMenuAndBySidebar) {
    struct Case {
        Command command;
        MailString mailbox;
        int favorite;
    };
    const std::vector<Case> cases{{Command::goToInbox, MailString::allInboxes, 2},
                                  {Command::goToFlagged, MailString::flagged, 3},
                                  {Command::goToSent, MailString::allSent, 4},
                                  {Command::goToDrafts, MailString::allDrafts, 5},
                                  {Command::goToRemindMe, MailString::remindMe, 6}};
    for (const Case& test : cases) {
        for (const bool byMenu : {true, false}) {
            SCOPED_TRACE(fmt::format("{} by {}", rawValue(test.mailbox), byMenu ? "menu" : "sidebar"));
            // Each round starts from a fresh scenario, so neither a disabled menu item nor the
            // mailbox reached in the round before can make the next one pass.
            show(MailScenario::defaultMail());
            port->mailStrings = sim::MailStringCatalog::tables().strings("en");
            if (!byMenu) {
                // Disabling the favourite is what forces the sidebar route. Both routes must end
                // at the same mailbox with the list focused.
                fake.setAttribute(node(favoriteItem(test.favorite)), "AXEnabled", false);
            }
            EXPECT_EQ(perform(test.command), ActionResult::ok());
            EXPECT_EQ(shown(), sim::MailFavorite::ownMailbox(test.mailbox));
            EXPECT_EQ(state().window(MailScenario::viewer)->focus, MailWindowFocus::messageList);
        }
    }
}

TEST_F(MailActionsGoToTest, FallsBackToTheSidebarWhenTheMenuCannotServe) {
    // No favourite carries this title, but a mailbox of the Home account does, so the sidebar
    // lookup finds it.
    name(MailString::allSent, "Receipts");
    EXPECT_EQ(perform(Command::goToSent), ActionResult::ok()) << "not a favourite";
    EXPECT_EQ(shown(), (sim::MailboxPath{"Home", "Receipts"}));

    // Neither the menu nor the sidebar has this name, so both routes are exhausted.
    name(MailString::allDrafts, "Nowhere");
    EXPECT_EQ(perform(Command::goToDrafts), ActionResult::fails(FailureReason::mailboxNotFound));

    // Clients is the favourite at index 1, so the title matches in the menu and only the disabled
    // state rules the item out.
    name(MailString::flagged, "Clients");
    fake.setAttribute(node(favoriteItem(1)), "AXEnabled", false);
    fake.clearCallLog();
    (void)perform(Command::goToFlagged);
    // The command's result is ignored; the test is about the route, which shows as no press on the
    // menu item and a write on the sidebar.
    const auto log = fake.callLog();
    EXPECT_FALSE(std::any_of(log.begin(), log.end(), [this](const sim::FakeAXCall& call) {
        return call.call == sim::FakeAXCallKind::performAction && call.node == node(favoriteItem(1));
    })) << "a disabled favourite is not pressed";
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [this](const sim::FakeAXCall& call) {
        return call.call == sim::FakeAXCallKind::setAttributeValue && call.node == node("w1/sidebar");
    })) << "the sidebar row of that name is chosen instead";
}

TEST_F(MailActionsGoToTest, AGoToFailsWithoutTryingFurtherWhatCannotWork) {
    struct Case {
        const char* name;
        MailScenario scenario;
        // Runs after the scenario and strings are in place, so a case can take away just the piece
        // it is about.
        std::function<void(MailActionsGoToTest&)> script;
        FailureReason reason;
    };
    // In the first case the sidebar could still offer the mailbox, yet a missing menu bar ends the
    // command at once instead of counting as "not a favourite".
    const std::vector<Case> cases{
        {"no menu bar", MailScenario::defaultMail().noMenuBar(), [](MailActionsGoToTest&) {},
         FailureReason::menuBarNotFound},
        {"sidebar dragged shut", MailScenario::defaultMail().collapsedSidebar(), [](MailActionsGoToTest&) {},
         FailureReason::sidebarHidden},
        {"language unknown", MailScenario::defaultMail(),
         [](MailActionsGoToTest& test) { test.port->mailStrings.reset(); },
         FailureReason::mailLanguageUnknown},
        {"string missing", MailScenario::defaultMail(),
         [](MailActionsGoToTest& test) { test.port->mailStrings->values.erase(MailString::allSent); },
         FailureReason::mailStringMissing},
    };
    for (const Case& test : cases) {
        show(test.scenario);
        port->mailStrings = englishMailStrings();
        // Must precede the script: the language case clears the strings, which `name`
        // dereferences, and the missing-string case would have its erased entry put back.
        name(MailString::allSent, "Receipts");
        test.script(*this);
        EXPECT_EQ(perform(Command::goToSent), ActionResult::fails(test.reason)) << test.name;
        // A failed go-to leaves the viewer on the inbox it started with.
        EXPECT_EQ(shown(), MailScenario::inbox()) << test.name;
    }
}

TEST_F(MailActionsGoToTest, GoesToTheArchiveOfTheSelectedMessagesAccount) {
    // No archive is chosen in the settings; the selected message belongs to Home, and that account
    // decides the destination.
    EXPECT_EQ(perform(Command::goToArchive), ActionResult::ok());
    EXPECT_EQ(shown(), (sim::MailboxPath{"Home", "Archive"}));
}

TEST_F(MailActionsGoToTest, GoesToTheChosenArchiveWhenTheSelectionNamesNoAccount) {
    // An empty selection names no account, which leaves the archive from the settings as the only
    // source.
    mail->model().select(MailScenario::viewer, {});
    EXPECT_EQ(perform(Command::goToArchive, std::vector<std::string>{"Work", "Archive"}), ActionResult::ok());
    EXPECT_EQ(shown(), (sim::MailboxPath{"Work", "Archive"}));

    // The step before left the viewer on the Work archive, so the inbox is shown again and the
    // selection emptied after that.
    mail->model().showMailbox(MailScenario::viewer, MailScenario::inbox());
    mail->model().select(MailScenario::viewer, {});
    // With neither a selection nor a chosen archive there is no destination, and the failure
    // carries its own toast.
    EXPECT_EQ(perform(Command::goToArchive),
              ActionResult::fails(FailureReason::noArchiveMailbox, std::nullopt, false,
                                  FailureToast::noArchiveMailbox()));
}

TEST_F(MailActionsGoToTest, ReadsTheMailboxLabelOfEachSelectedRow) {
    mail->model().select(MailScenario::viewer, {"<plan-3@home.example>", "<news@club.example>"});
    // One label per selected row, so two messages of the same mailbox give the same label twice
    // instead of being merged.
    EXPECT_EQ(mailboxGoTo.selectionAccountLabels(pid()),
              (std::vector<std::optional<std::string>>{"Inbox – Home", "Inbox – Home"}));
    mail->model().select(MailScenario::viewer, {});
    EXPECT_TRUE(mailboxGoTo.selectionAccountLabels(pid()).empty());
}

TEST_F(MailActionsGoToTest, GoesToTheReplyLaterColourUnderFlagged) {
    // Flagged is looked up as "Projects", which has no mailbox named after the orange flag, so the
    // command settles for the parent.
    name(MailString::flagged, "Projects");
    EXPECT_EQ(perform(Command::goToReplyLater), ActionResult::ok())
        << "no mailbox of the colour: Flagged itself";
    EXPECT_EQ(shown(), (sim::MailboxPath{"Home", "Projects"}));

    const std::string orange = fmt::format("{}/{}/menu/{}/menu/{}.orange", sim::MailMenus::menuBarKey,
                                           ids::messageMenu, ids::flagMenu, ids::flagMenu);
    // Renaming the flag menu's orange item changes which child is sought: Garden exists under
    // Projects, so the path gains a third part.
    fake.setAttribute(node(orange), "AXTitle", "Garden");
    EXPECT_EQ(perform(Command::goToReplyLater), ActionResult::ok())
        << "the colour as Mail's flag menu names it";
    EXPECT_EQ(shown(), (sim::MailboxPath{"Home", "Projects", "Garden"}));

    // The fallback to the parent needs the parent itself; without it the command fails.
    name(MailString::flagged, "Nowhere");
    EXPECT_EQ(perform(Command::goToReplyLater), ActionResult::fails(FailureReason::mailboxNotFound));
}

} // namespace
} // namespace kestrova
