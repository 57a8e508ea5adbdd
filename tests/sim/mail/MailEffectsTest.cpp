#include "sim/mail/MailEffects.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/accessibility/AX.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

namespace ids = MailMenuIdentifier;
namespace code = platform::AXErrorCode;
using platform::AXElement;

std::string item(std::string_view topMenu, std::string_view identifier) {
    return fmt::format("{}/{}/menu/{}", MailMenus::menuBarKey, topMenu, identifier);
}

std::string sub(const std::string& owner, std::string_view child) {
    return fmt::format("{}/menu/{}", owner, child);
}

const std::string archive = item(ids::messageMenu, ids::archive);
const std::string deleteItem = item(ids::editMenu, ids::deleteItem);
const std::string junk = item(ids::messageMenu, ids::moveToJunk);
const std::string markRead = item(ids::messageMenu, ids::markAsRead);
const std::string mute = item(ids::messageMenu, ids::mute);
const std::string flagRed = sub(item(ids::messageMenu, ids::flagMenu), "Mail.menuBar.messageMenu.flag.red");
const std::string toggleFlag = sub(item(ids::messageMenu, ids::flagMenu), ids::toggleFlag);
const std::string reply = item(ids::messageMenu, ids::reply);
const std::string forward = item(ids::messageMenu, ids::forward);
const std::string send = item(ids::messageMenu, ids::send);
const std::string newMessage = item(ids::fileMenu, ids::newMessage);
const std::string undo = item(ids::editMenu, ids::undo);
const std::string selectAll = item(ids::editMenu, ids::selectAll);
const std::string search = sub(item(ids::editMenu, "Mail.menuBar.editMenu.find"), ids::mailboxSearch);
const std::string remindMe = item(ids::messageMenu, ids::remindMeLater);
/// Favourites of the default Mail: Home › Inbox, then Work › Clients.
const std::string moveToClients = sub(item(ids::mailboxMenu, ids::moveToFavoriteMailbox), "1");
const std::string goToClients = sub(item(ids::mailboxMenu, ids::goToFavoriteMailbox), "1");
/// Move To › Home › Projects › Garden: Projects opens a submenu whose first item is itself.
const std::string moveToGarden = sub(sub(sub(item(ids::messageMenu, ids::moveTo), "0"), "6"), "2");

const std::string newest = "<plan-3@home.example>";
const std::string club = "<news@club.example>";
const std::string plan2 = "<plan-2@home.example>";
const std::string bill = "<bill@shop.example>";
const std::string oldest = "<plan-1@home.example>";

/// What a user would see of Mail at one moment.
struct Seen {
    /// Message-IDs of the rows of the viewer's list, in order.
    std::vector<std::string> rows;
    std::vector<std::string> selection;
    std::optional<std::string> undo;
    /// The focused window: its kind and the title it shows, and where focus sits.
    std::string front;
    /// The newest message's marks.
    std::string marks;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "rows " << testing::PrintToString(seen.rows) << " selection "
         << testing::PrintToString(seen.selection) << " undo " << seen.undo.value_or("-") << " front "
         << seen.front << " marks " << seen.marks;
}

std::string frontOf(const MailState& state) {
    const MailWindow& window = state.windows.front();
    const auto focus = [&] { return fmt::format("{}", static_cast<int>(window.focus)); };
    if (const auto* compose = std::get_if<MailCompose>(&window.content)) {
        return fmt::format("compose '{}' focus {}", compose->titlePending ? "" : compose->subject, focus());
    }
    if (const auto* viewer = std::get_if<MailViewer>(&window.content)) {
        return fmt::format("viewer {} focus {}{}", viewer->shownMailbox.back(), focus(),
                           window.overlay == MailOverlay::remindMe ? " remind me" : "");
    }
    return "other";
}

std::string marksOf(const MailState& state, const std::string& messageId) {
    const MailMessage* message = state.message(messageId);
    if (!message) {
        return "gone";
    }
    return fmt::format("{}{}{} in {}", message->read ? "read" : "unread",
                       message->flag ? " flag " + std::string(rawValue(*message->flag)) : "",
                       message->muted ? " muted" : "", fmt::join(message->mailbox, "/"));
}

Seen seen(const MailState& state) {
    const auto& viewer = std::get<MailViewer>(state.window(MailScenario::viewer)->content);
    Seen result{{}, viewer.selection, state.undoAction, frontOf(state), marksOf(state, newest)};
    for (const MailMessage* message : state.messagesIn(viewer.shownMailbox)) {
        result.rows.push_back(message->messageId);
    }
    return result;
}

class MailEffectsTest : public testing::Test {
protected:
    void start(const MailScenario& scenario, MailEffectTimes times = {}) {
        mail.emplace(fake, scenario);
        effects.emplace(*mail, fake, scheduler, scenario.menuQuirks(), times);
        began = scheduler.now();
    }

    platform::AXError press(const std::string& key) {
        const auto node = mail->facade().node(key);
        return node ? fake.performAction(fake.element(*node), "AXPress") : code::invalidUIElement;
    }

    void runTo(double seconds) { scheduler.runUntil(began + seconds); }

    SimScheduler scheduler;
    FakeAX fake{scheduler, [this] { return scheduler.currentQueueLabel(); }};
    std::optional<SimulatedMail> mail;
    std::optional<MailEffects> effects;
    platform::AbsoluteTime began{};
};

struct Press {
    std::string item;
    double at = 0;
    platform::AXError answer = code::success;
};

struct EffectCase {
    std::string name;
    std::function<MailScenario()> scenario;
    MailEffectTimes times;
    std::vector<Press> presses;
    /// Virtual seconds from the start at which Mail is looked at.
    double at;
    Seen after;
    /// The rows selected before the first press, when not the scenario's own.
    std::vector<std::string> select{};
};

MailScenario defaultMail() {
    return MailScenario::defaultMail();
}

MailScenario composing() {
    return MailScenario::defaultMail().composeWindow();
}

const std::vector<std::string> inbox{newest, club, plan2, bill, oldest};
const std::vector<std::string> inboxWithoutNewest{club, plan2, bill, oldest};
const std::string list = fmt::format("{}", static_cast<int>(MailWindowFocus::messageList));
const std::string viewerInbox = "viewer Inbox focus " + list;

MailEffectTimes with(const std::function<void(MailEffectTimes&)>& change) {
    MailEffectTimes times;
    change(times);
    return times;
}

TEST_F(MailEffectsTest, PressesChangeMailWhenTheirDelayFallsDue) {
    const std::vector<EffectCase> cases{
        {"archive before its rows leave",
         defaultMail,
         {},
         {{archive}},
         0.09,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"archive: rows leave",
         defaultMail,
         {},
         {{archive}},
         0.1,
         {inboxWithoutNewest, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive: the row below is selected",
         defaultMail,
         {},
         {{archive}},
         0.16,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive selecting above",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbour = MailNeighbour::above; }),
         {{archive}},
         1,
         {{newest, club, bill, oldest}, {club}, "Move", viewerInbox, "unread in Home/Inbox"},
         {plan2}},
        {"archive selecting above, at the top: nothing",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbour = MailNeighbour::above; }),
         {{archive}},
         1,
         {inboxWithoutNewest, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive selecting below, at the bottom: nothing",
         defaultMail,
         {},
         {{archive}},
         1,
         {{newest, club, plan2, bill}, {}, "Move", viewerInbox, "unread in Home/Inbox"},
         {oldest}},
        {"archive selecting none",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbour = MailNeighbour::none; }),
         {{archive}},
         1,
         {inboxWithoutNewest, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive that never happens",
         defaultMail,
         with([](MailEffectTimes& times) { times.rowsLeave.reset(); }),
         {{archive}},
         10,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"archive of every row leaves nothing to select",
         [] { return defaultMail().selection(5); },
         {},
         {{archive}},
         1,
         {{}, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive of two rows selects the one below both",
         defaultMail,
         {},
         {{archive}},
         1,
         {{newest, bill, oldest}, {bill}, "Move", viewerInbox, "unread in Home/Inbox"},
         {club, plan2}},
        {"delete",
         defaultMail,
         {},
         {{deleteItem}},
         1,
         {inboxWithoutNewest, {club}, "Delete", viewerInbox, "unread in Home/Trash"}},
        {"move to junk",
         defaultMail,
         {},
         {{junk}},
         1,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Junk"}},
        {"move to a favourite mailbox",
         defaultMail,
         {},
         {{moveToClients}},
         1,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Work/Clients"}},
        {"move to a mailbox inside another",
         defaultMail,
         {},
         {{moveToGarden}},
         1,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Projects/Garden"}},
        {"undo puts the rows back and the selection with them",
         defaultMail,
         {},
         {{archive}, {undo, 0.5}},
         0.6,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"undo with no step left stays disabled",
         defaultMail,
         {},
         {{archive}, {undo, 0.5}},
         2,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"undo is disabled a moment while steps remain",
         defaultMail,
         {},
         {{markRead}, {mute, 0.3}, {undo, 0.6}},
         0.85,
         {inbox, {newest}, std::nullopt, viewerInbox, "read in Home/Inbox"}},
        {"undo is enabled again while steps remain",
         defaultMail,
         {},
         {{markRead}, {mute, 0.3}, {undo, 0.6}},
         1.05,
         {inbox, {newest}, "Mark as Read", viewerInbox, "read in Home/Inbox"}},
        {"a second undo while disabled fails",
         defaultMail,
         {},
         {{markRead}, {mute, 0.3}, {undo, 0.6}, {undo, 0.65, code::failure}},
         2,
         {inbox, {newest}, "Mark as Read", viewerInbox, "read in Home/Inbox"}},
        {"mark as read",
         defaultMail,
         {},
         {{markRead}},
         0.2,
         {inbox, {newest}, "Mark as Read", viewerInbox, "read in Home/Inbox"}},
        {"mark as read pressed again marks unread",
         defaultMail,
         {},
         {{markRead}, {markRead, 0.5}},
         1,
         {inbox, {newest}, "Mark as Unread", viewerInbox, "unread in Home/Inbox"}},
        {"flag red",
         defaultMail,
         {},
         {{flagRed}},
         1,
         {inbox, {newest}, "Flag", viewerInbox, "unread flag red in Home/Inbox"}},
        {"toggle flag twice",
         defaultMail,
         {},
         {{toggleFlag}, {toggleFlag, 0.5}},
         1,
         {inbox, {newest}, "Flag", viewerInbox, "unread in Home/Inbox"}},
        {"mute",
         defaultMail,
         {},
         {{mute}},
         1,
         {inbox, {newest}, "Mute", viewerInbox, "unread muted in Home/Inbox"}},
        {"reply: an untitled compose window first",
         defaultMail,
         {},
         {{reply}},
         0.2,
         {inbox, {newest}, std::nullopt, "compose '' focus 8", "unread in Home/Inbox"}},
        {"reply: the title follows",
         defaultMail,
         {},
         {{reply}},
         0.5,
         {inbox, {newest}, std::nullopt, "compose 'Re: Holiday plans' focus 8", "unread in Home/Inbox"}},
        {"forward focuses the address field",
         defaultMail,
         {},
         {{forward}},
         0.5,
         {inbox, {newest}, std::nullopt, "compose 'Fwd: Re: Holiday plans' focus 6", "unread in Home/Inbox"}},
        {"new message",
         defaultMail,
         {},
         {{newMessage}},
         0.2,
         {inbox, {newest}, std::nullopt, "compose '' focus 6", "unread in Home/Inbox"}},
        {"send closes the compose window",
         composing,
         {},
         {{send}},
         0.2,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"send without a compose window is disabled",
         defaultMail,
         {},
         {{send, 0, code::failure}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"a disabled press that does nothing",
         defaultMail,
         with([](MailEffectTimes& times) { times.disabledPress.reset(); }),
         {{undo, 0, code::success}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"mailbox search focuses the search field",
         defaultMail,
         {},
         {{search}},
         0.06,
         {inbox, {newest}, std::nullopt, "viewer Inbox focus 3", "unread in Home/Inbox"}},
        {"select all",
         defaultMail,
         {},
         {{selectAll}},
         0.06,
         {inbox, inbox, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"go to a favourite mailbox",
         defaultMail,
         {},
         {{goToClients}},
         0.06,
         {{}, {}, std::nullopt, "viewer Clients focus " + list, "unread in Home/Inbox"}},
        {"remind me opens its sheet",
         defaultMail,
         {},
         {{remindMe}},
         1.5,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
    };
    for (const EffectCase& row : cases) {
        SCOPED_TRACE(row.name);
        SimScheduler rowScheduler;
        FakeAX rowFake{rowScheduler};
        SimulatedMail rowMail{rowFake, row.scenario()};
        MailEffects rowEffects{rowMail, rowFake, rowScheduler, row.scenario().menuQuirks(), row.times};
        if (!row.select.empty()) {
            rowMail.model().select(MailScenario::viewer, row.select);
        }
        const platform::AbsoluteTime start = rowScheduler.now();
        for (const Press& press : row.presses) {
            rowScheduler.runUntil(start + press.at);
            const auto node = rowMail.facade().node(press.item);
            ASSERT_TRUE(node) << press.item;
            EXPECT_EQ(rowFake.performAction(rowFake.element(*node), "AXPress"), press.answer) << press.item;
        }
        rowScheduler.runUntil(start + row.at);
        EXPECT_EQ(seen(rowMail.model().state()), row.after);
    }
}

TEST_F(MailEffectsTest, ArchiveThroughTheTreeDestroysTheRowAndUndoBringsItBack) {
    start(MailScenario::defaultMail());
    const auto row = mail->facade().node("w1/row/" + newest);
    ASSERT_EQ(press(archive), code::success);
    runTo(0.2);
    EXPECT_EQ(fake.copyAttributeValue(fake.element(row.value_or(0)), "AXRole").error, code::invalidUIElement);
    ASSERT_EQ(press(undo), code::success);
    runTo(0.4);
    EXPECT_EQ(seen(mail->model().state()).rows, inbox);
    EXPECT_TRUE(mail->facade().node("w1/row/" + newest));
}

TEST_F(MailEffectsTest, SendClosesTheComposeWindowWhoseOldElementIsThenInvalid) {
    start(MailScenario::defaultMail());
    ASSERT_EQ(press(reply), code::success);
    runTo(0.2);
    const AXElement app = fake.createApplication(mail->pid());
    const auto compose = AX::attribute(fake, app, "AXFocusedWindow");
    ASSERT_TRUE(compose && compose->as<AXElement>());
    const AXElement window = *compose->as<AXElement>();
    const auto title = [&] {
        const auto value = AX::attribute(fake, window, "AXTitle");
        const auto* text = value ? value->as<std::string>() : nullptr;
        return text ? *text : "(none)";
    };
    EXPECT_EQ(title(), "");
    runTo(0.5);
    EXPECT_EQ(title(), "Re: Holiday plans");
    ASSERT_EQ(press(send), code::success);
    runTo(1.0);
    EXPECT_EQ(fake.copyAttributeValue(window, "AXTitle").error, code::invalidUIElement);
}

TEST_F(MailEffectsTest, TheSameInputsLeaveTheSameCallLog) {
    const auto run = [] {
        SimScheduler scheduler;
        FakeAX fake{scheduler};
        SimulatedMail mail{fake, MailScenario::defaultMail()};
        MailEffects effects{mail, fake, scheduler};
        const auto start = scheduler.now();
        for (const std::string& key : {archive, markRead, undo}) {
            fake.performAction(fake.element(*mail.facade().node(key)), "AXPress");
            scheduler.runUntil(scheduler.now() + 0.5);
            const AXElement app = fake.createApplication(mail.pid());
            AX::attribute(fake, app, "AXFocusedWindow");
        }
        scheduler.runUntil(start + 5);
        return std::pair(fake.callLog(), mail.model().state());
    };
    EXPECT_EQ(run(), run());
}

} // namespace
} // namespace kestrova::sim
