/*
 * Checks how a Mail state turns its messages and windows into what Mail shows: window order,
 * mailbox lists, Mail's own mailboxes, conversations, flag colours and the row next to leaving
 * ones. The tests of removal and windows go through MailModel and read the state back. The others
 * take a state from the scenario, edit it or a copied viewer directly and ask again, since the
 * lists follow the fields as they are at the call. Expected rows are written from top to bottom.
 */
#include "sim/mail/MailModel.hpp"

#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailStringCatalog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

using ::testing::ElementsAre;

// Gives the ids in the state's own order, which runs from the front window to the back.
std::vector<MailWindowId> windowIds(const MailState& state) {
    std::vector<MailWindowId> ids;
    for (const MailWindow& window : state.windows) {
        ids.push_back(window.id);
    }
    return ids;
}

TEST(MailModelTest, ARemovedMessageLeavesSelectionsAndClosesItsWindows) {
    MailModel model(MailScenario::defaultMail().messageWindow().state());
    // The message window lies in front of the viewer, so this is the id of the window that must
    // close with its message.
    const MailWindowId shown = model.state().windows.front().id;
    model.select(MailScenario::viewer, {"<plan-3@home.example>", "<news@club.example>"});
    int changes = 0;
    // Added after the selection was set, so only the removal is counted. It changes the messages,
    // the selection and the windows, but listeners must hear of it once.
    model.addListener([&] { ++changes; });

    model.removeMessage("<plan-3@home.example>");
    const MailState state = model.state();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.message("<plan-3@home.example>"), nullptr);
    EXPECT_EQ(state.window(shown), nullptr);
    // The selection loses only the removed message; the other one stays selected.
    EXPECT_EQ(std::get<MailViewer>(state.window(MailScenario::viewer)->content).selection,
              std::vector<std::string>{"<news@club.example>"});
}

TEST(MailModelTest, WindowsOpenInFrontWithFreshIdsAndComeForwardWhenRaised) {
    MailModel model(MailScenario::defaultMail().state());
    const MailWindowId first = model.openWindow({.content = MailCompose{}});
    // Closed before the next one opens: if ids of closed windows were given out again, second
    // could equal first.
    model.closeWindow(first);
    const MailWindowId second = model.openWindow({.content = MailCompose{}});
    EXPECT_NE(second, first);
    EXPECT_THAT(windowIds(model.state()), ElementsAre(second, MailScenario::viewer));
    model.bringToFront(MailScenario::viewer);
    EXPECT_THAT(windowIds(model.state()), ElementsAre(MailScenario::viewer, second));
}

TEST(MailModelTest, TheListShowsAMailboxNewestFirst) {
    const MailState state = MailScenario::defaultMail().state();
    std::vector<std::string> subjects;
    for (const MailMessage* message : state.messagesIn(MailScenario::inbox())) {
        subjects.push_back(message->subject);
    }
    // The two replies with the same subject are different messages, plan-3 and plan-2, with
    // another message between them.
    EXPECT_THAT(subjects, ElementsAre("Re: Holiday plans", "Friday's match", "Re: Holiday plans",
                                      "Your receipt", "Holiday plans"));
}

TEST(MailModelTest, MailsOwnMailboxesGatherTheirMessagesFromEveryAccountByMailsOwnTitles) {
    MailState state = MailScenario::defaultMail().language("de").state();
    // Holds the state by reference, so the calls further down see the edits made to its messages.
    const auto subjectsIn = [&](const MailboxPath& mailbox) {
        std::vector<std::string> subjects;
        for (const MailMessage* message : state.messagesIn(mailbox)) {
            subjects.push_back(message->subject);
        }
        return subjects;
    };
    const MailboxPath allInboxes = MailFavorite::ownMailbox(MailString::allInboxes);
    const MailboxPath remindMe = MailFavorite::ownMailbox(MailString::remindMe);
    EXPECT_THAT(subjectsIn(allInboxes),
                ElementsAre("Lunch?", "Re: Holiday plans", "Quarterly figures", "Friday's match",
                            "Re: Holiday plans", "Your receipt", "Holiday plans"));
    EXPECT_THAT(subjectsIn(remindMe), ElementsAre());
    // Mail's own mailboxes take their title from the state's language. An account's mailbox is
    // titled with the last part of its path, so Work, Clients gives Clients.
    EXPECT_EQ(state.mailboxTitle(allInboxes), MailStringCatalog::text(MailString::allInboxes, "de"));
    EXPECT_EQ(state.mailboxTitle({"Work", "Clients"}), "Clients");
    // The reverse of ownMailbox; a mailbox that belongs to an account gives nullopt.
    EXPECT_EQ(MailFavorite::ownString(remindMe), MailString::remindMe);
    EXPECT_EQ(MailFavorite::ownString({"Home", "Inbox"}), std::nullopt);

    // A message Mail is to bring back later leaves its mailbox, and All Inboxes, for Remind Me.
    for (MailMessage& message : state.messages) {
        if (message.messageId == "<lunch@work.example>") {
            message.remindAt = message.date + 3600;
        }
    }
    EXPECT_THAT(subjectsIn(remindMe), ElementsAre("Lunch?"));
    EXPECT_THAT(subjectsIn({"Work", "Inbox"}), ElementsAre("Quarterly figures"));
    // Lunch? headed this list before, so the next newest message moves up to the front.
    EXPECT_EQ(subjectsIn(allInboxes).front(), "Re: Holiday plans");

    // Unless Mail's Remind Me behavior keeps it in the Inbox, where it shows beside Remind Me.
    state.remindMeBehavior = MailRemindMeBehavior::keepInMailbox;
    EXPECT_THAT(subjectsIn(remindMe), ElementsAre("Lunch?"));
    EXPECT_THAT(subjectsIn({"Work", "Inbox"}), ElementsAre("Lunch?", "Quarterly figures"));
    EXPECT_EQ(subjectsIn(allInboxes).front(), "Lunch?");
}

TEST(MailModelTest, AListOrganisedByConversationDrawsEachCollapsedOrWithItsMessagesBelowIt) {
    MailState state = MailScenario::defaultMail().state();
    // A copy, so the changes below affect only what rowsOf and selectedMessages are asked, not the
    // viewer in the state.
    MailViewer viewer = std::get<MailViewer>(state.window(MailScenario::viewer)->content);
    const auto rows = [&] {
        std::vector<std::string> ids;
        for (const MailMessage* message : state.rowsOf(viewer)) {
            ids.push_back(message->messageId);
        }
        return ids;
    };
    const std::string newest = "<plan-3@home.example>";
    const std::string club = "<news@club.example>";
    const std::string plan2 = "<plan-2@home.example>";
    const std::string bill = "<bill@shop.example>";
    const std::string oldest = "<plan-1@home.example>";
    EXPECT_THAT(rows(), ElementsAre(newest, club, plan2, bill, oldest)) << "every message a row of its own";

    viewer.listsConversations = true;
    // The three plan messages form one conversation, shown by the row of its newest, so five
    // messages make three rows.
    EXPECT_THAT(rows(), ElementsAre(newest, club, bill)) << "collapsed";
    EXPECT_THAT(state.selectedMessages(viewer), ElementsAre(newest, plan2, oldest))
        << "the conversation's row stands for all of it";
    viewer.conversationsExpanded = true;
    EXPECT_THAT(rows(), ElementsAre(newest, plan2, oldest, club, bill)) << "expanded";
    // The selection has not changed, but the older messages now have rows of their own and no
    // longer count as selected.
    EXPECT_THAT(state.selectedMessages(viewer), ElementsAre(newest));
    viewer.ascending = true;
    // Oldest first orders conversations by their oldest message: plan-1 is older than the bill, so
    // the plans come first although plan-3 is the newest message of all. The conversation still
    // begins with its newest message, and the rest follow below it by age, plan-1 before plan-2.
    EXPECT_THAT(rows(), ElementsAre(newest, oldest, plan2, bill, club)) << "oldest first";
    viewer.conversationsExpanded = false;
    EXPECT_THAT(rows(), ElementsAre(newest, bill, club))
        << "oldest first, collapsed: the newest message's row";
    viewer.conversationsExpanded = true;
    // The two other conversation settings are still on but have no effect without this one, so the
    // rows fall back to plain order by date.
    viewer.organizedByConversation = false;
    EXPECT_THAT(rows(), ElementsAre(oldest, bill, plan2, club, newest)) << "not organised by conversation";
}

TEST(MailModelTest, FlaggedHasAMailboxBelowItForEachColourInUseListingOnlyThatColour) {
    MailState state = MailScenario::defaultMail().language("de").state();
    const MailFavorite flagged = MailFavorite::of(MailString::flagged);
    EXPECT_THAT(state.mailboxesBelow(flagged), ElementsAre());
    for (MailMessage& message : state.messages) {
        // Two orange flags and one red must give two mailboxes below Flagged, one for each colour
        // and not one for each message.
        if (message.messageId == "<bill@shop.example>" || message.messageId == "<lunch@work.example>") {
            message.flag = FlagColor::orange;
        } else if (message.messageId == "<news@club.example>") {
            message.flag = FlagColor::red;
        }
    }
    const MailboxPath red = MailFavorite::flagMailbox(FlagColor::red);
    const MailboxPath orange = MailFavorite::flagMailbox(FlagColor::orange);
    // The expected titles come from the flag menu, so the sidebar must use the same colour names
    // as the menu.
    const std::string redTitle = MailStringCatalog::menuTitle("Mail.menuBar.messageMenu.flag.red", "de");
    const std::string orangeTitle =
        MailStringCatalog::menuTitle("Mail.menuBar.messageMenu.flag.orange", "de");
    // Red comes before orange although the newest flagged message, Lunch?, is orange, so the order
    // does not follow the messages' dates.
    EXPECT_THAT(state.mailboxesBelow(flagged),
                ElementsAre(MailSidebarMailbox{redTitle, red}, MailSidebarMailbox{orangeTitle, orange}));
    // All Inboxes gathers these flagged messages as well, but it gets no colour mailboxes below
    // it.
    EXPECT_THAT(state.mailboxesBelow(MailFavorite::of(MailString::allInboxes)), ElementsAre());
    EXPECT_EQ(state.mailboxTitle(orange), orangeTitle);
    std::vector<std::string> oranges;
    for (const MailMessage* message : state.messagesIn(orange)) {
        oranges.push_back(message->messageId);
    }
    // One message is from Work and one from Home, still newest first in a single list.
    EXPECT_THAT(oranges, ElementsAre("<lunch@work.example>", "<bill@shop.example>"));
    EXPECT_EQ(state.messagesIn(MailFavorite::ownMailbox(MailString::flagged)).size(), 3u);
    EXPECT_EQ(MailFavorite::flagColor(orange), FlagColor::orange);
    // Flagged itself stands for every colour, so it has none of its own to report.
    EXPECT_EQ(MailFavorite::flagColor(MailFavorite::ownMailbox(MailString::flagged)), std::nullopt);
}

TEST(MailModelTest, TheRowThatTakesTheFirstLeavingOnesPlaceOrTheRowAboveItIsTheNeighbour) {
    const MailState state = MailScenario::defaultMail().state();
    // The ids are taken as a plain vector so that the calls can pass braced lists, which an auto
    // parameter could not accept.
    const auto neighbour = [&](std::vector<std::string> leaving, MailNeighbour side) {
        return state.neighbourOf(MailScenario::viewer, leaving, side);
    };
    // The rows are plan-3, news, plan-2, bill, plan-1. The search starts at the first leaving row,
    // plan-3, and passes over news because it leaves too, so plan-2 takes the place.
    EXPECT_EQ(neighbour({"<plan-3@home.example>", "<news@club.example>"}, MailNeighbour::below),
              "<plan-2@home.example>");
    EXPECT_EQ(neighbour({"<plan-3@home.example>", "<plan-2@home.example>"}, MailNeighbour::below),
              "<news@club.example>")
        << "rows far apart: the one between them, not the one below the last";
    // plan-1 is the last row. Nothing lies below it, and the row above is not used instead unless
    // that side is asked for.
    EXPECT_EQ(neighbour({"<plan-1@home.example>"}, MailNeighbour::below), std::nullopt);
    EXPECT_EQ(neighbour({"<plan-1@home.example>"}, MailNeighbour::above), "<bill@shop.example>");
    // This row has neighbours on both sides, but none asks for neither of them.
    EXPECT_EQ(neighbour({"<news@club.example>"}, MailNeighbour::none), std::nullopt);
}

} // namespace
} // namespace kestrova::sim
