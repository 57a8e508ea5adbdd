/*
 * Runs a simulated Mail on a virtual clock and compares what a user, or a watcher of accessibility
 * notifications, would notice at given moments. In the table tests a row names a start, steps with
 * their times and the moment to look. The loop builds a fresh Rig for it, runs the clock to each
 * step, performs it and then runs on to that moment. Steps are closures that look up their
 * elements when they run. The model is reduced to a Seen value whose texts come from frontOf and
 * marksOf, so a change of wording there changes the tables too.
 */
#include "sim/mail/MailEffects.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/events/SyntheticKeys.hpp"
#include "platform/events/EventFlag.hpp"
#include "sim/mail/MailKeys.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

namespace ids = MailMenuIdentifier;
namespace code = platform::AXErrorCode;
using platform::AXElement;

// Builds the key under which the simulated Mail files an item of a top menu. The part "menu"
// between owner and item stands for the menu element itself, so the levels are menu bar, top menu,
// its menu and the item.
std::string item(std::string_view topMenu, std::string_view identifier) {
    return fmt::format("{}/{}/menu/{}", MailMenus::menuBarKey, topMenu, identifier);
}

// Goes one level deeper by the same pattern. It takes a finished key, so calls can be nested for
// menus inside menus, as moveToGarden does with three of them.
std::string sub(const std::string& owner, std::string_view child) {
    return fmt::format("{}/menu/{}", owner, child);
}

// These keys are built once at program start, in the order written. A key that serves as the owner
// of another has to stand above it, because initialisation within one file follows the order of
// definition.
const std::string archive = item(ids::messageMenu, ids::archive);
const std::string deleteItem = item(ids::editMenu, ids::deleteItem);
const std::string junk = item(ids::messageMenu, ids::moveToJunk);
const std::string markRead = item(ids::messageMenu, ids::markAsRead);
const std::string mute = item(ids::messageMenu, ids::mute);
// The flag colours sit in a submenu, so the item that opens it is the owner here and the colour's
// own identifier is the last part of the key.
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
const std::string getNewMail = item(ids::mailboxMenu, ids::getNewMail);
const std::string byConversation = item(ids::viewMenu, ids::organizeByConversation);
const std::string expandAll = item(ids::viewMenu, ids::expandAllConversations);
const std::string collapseAll = item(ids::viewMenu, ids::collapseAllConversations);
// Defined before the two keys below, which copy it while they are initialised. The tests also use
// it as the owner of further sort items.
const std::string sortBy = item(ids::viewMenu, ids::sortBy);
const std::string sortAscending = sub(sortBy, ids::sortAscending);
const std::string sortByFrom = sub(sortBy, MailMenus::sortByFrom);
/// Favourites of the default Mail: Home › Inbox, then Work › Clients.
const std::string moveToClients = sub(item(ids::mailboxMenu, ids::moveToFavoriteMailbox), "1");
// The last part is a position counted from 0 and not an identifier: 1 is the second favourite,
// Work › Clients. If the favourites of the default scenario change, this key silently points to
// another mailbox.
const std::string goToClients = sub(item(ids::mailboxMenu, ids::goToFavoriteMailbox), "1");
/// Move To › Home › Projects › Garden: Projects opens a submenu whose first item is itself.
const std::string moveToGarden = sub(sub(sub(item(ids::messageMenu, ids::moveTo), "0"), "6"), "2");

// The five messages of the default inbox, listed here in the order its rows have. The three "plan"
// messages form one conversation, with club and bill standing between them. That is why
// Option-Down from the newest lands on plan2, while plain Down lands on club.
const std::string newest = "<plan-3@home.example>";
const std::string club = "<news@club.example>";
const std::string plan2 = "<plan-2@home.example>";
const std::string bill = "<bill@shop.example>";
const std::string oldest = "<plan-1@home.example>";

/// What a user would see of Mail at one moment.
struct Seen {
    /// Message-IDs of the rows of the viewer's list, in order.
    std::vector<std::string> rows;
    // Kept in the order the model holds, not in row order: writing the rows bill and club selects
    // them in that order, although club stands higher in the list. An expected value has to follow
    // this.
    std::vector<std::string> selection;
    // The name of the step that Undo would take back. It is nullopt when no step is left and also
    // during the short time after an undo in which the command is disabled.
    std::optional<std::string> undo;
    /// The focused window: its kind and the title it shows, and where focus sits.
    std::string front;
    /// The newest message's marks.
    std::string marks;
    // Compares all five fields, so a row of the table also fails when a step changes something
    // that its name does not mention.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Seen with this signature. Without it a failed comparison would print the raw bytes of the
// struct.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "rows " << ::testing::PrintToString(seen.rows) << " selection "
         << ::testing::PrintToString(seen.selection) << " undo " << seen.undo.value_or("-") << " front "
         << seen.front << " marks " << seen.marks;
}

// Describes what is in front as one line of text. An open menu wins over the windows; after that
// the first window in the state counts as the front one. Parts that are at their usual value add
// nothing, so the plain viewer reads "viewer Inbox focus" and a number, and each deviation appends
// its own words in a fixed order.
std::string frontOf(const MailState& state) {
    if (state.openMenu) {
        return "menu " + *state.openMenu;
    }
    // Needs at least one window in the state. A case that would close the last one cannot be
    // described with this function.
    const MailWindow& window = state.windows.front();
    // Focus is printed as the number behind the enum value. The cases show which is which: 1 is
    // the sidebar, 2 the reading pane, 3 the search field, 5 the Subject field, 6 the To field and
    // 8 the body. Reordering MailWindowFocus would therefore break the literal numbers in the
    // table, while viewerInbox follows the enum.
    const auto focus = [&] { return fmt::format("{}", static_cast<int>(window.focus)); };
    // While its title is pending, a compose window prints an empty subject even though the model
    // may already hold one. This is how the reply case sees '' at 0.2 s and 'Re: Holiday plans' at
    // 0.5 s. Sender, recipient and body appear only when they are not empty.
    if (const auto* compose = std::get_if<MailCompose>(&window.content)) {
        return fmt::format("compose '{}' focus {}{}{}{}", compose->titlePending ? "" : compose->subject,
                           focus(), compose->from.empty() ? "" : " from '" + compose->from + "'",
                           compose->toText.empty() ? "" : " to '" + compose->toText + "'",
                           compose->body.empty() ? "" : " body '" + compose->body + "'");
    }
    // The mailbox is a path and only its last part is printed, so Work/Clients reads "Clients".
    // The words "by message" mark grouping by conversation being off, and "(another)" marks a
    // window other than the scenario's main viewer.
    if (const auto* viewer = std::get_if<MailViewer>(&window.content)) {
        return fmt::format("viewer {} focus {}{}{}{}{}{}", viewer->shownMailbox.back(), focus(),
                           window.overlay == MailOverlay::remindMe ? " remind me"
                           : window.overlay == MailOverlay::sheet  ? " sheet"
                                                                   : "",
                           window.id == MailScenario::viewer ? "" : " (another)",
                           viewer->organizedByConversation ? "" : " by message",
                           viewer->conversationsExpanded ? " conversations open" : "",
                           viewer->searchText.empty() ? "" : " search '" + viewer->searchText + "'");
    }
    return "other";
}

// Describes one message by its id, wherever it lies, so a case can see where an archived message
// went. Marks come in a fixed order: a message that is unread, flagged and muted reads "unread
// flag red muted in Home/Inbox". An id that the state does not know gives "gone".
std::string marksOf(const MailState& state, const std::string& messageId) {
    const MailMessage* message = state.message(messageId);
    if (!message) {
        return "gone";
    }
    return fmt::format("{}{}{}{} in {}", message->read ? "read" : "unread",
                       message->flag ? " flag " + std::string(rawValue(*message->flag)) : "",
                       message->muted ? " muted" : "",
                       message->remindAt ? fmt::format(" remind at {}", *message->remindAt) : "",
                       fmt::join(message->mailbox, "/"));
}

// Rows and selection come from the main viewer even when another window is in front, so a case
// with a compose window still checks the list behind it. The viewer is looked up without a check
// and must therefore still be open. The marks are those of the newest message, whichever message
// the steps touched.
Seen seen(const MailState& state) {
    const auto& viewer = std::get<MailViewer>(state.window(MailScenario::viewer)->content);
    Seen result{{}, viewer.selection, state.undoAction, frontOf(state), marksOf(state, newest)};
    for (const MailMessage* message : state.rowsOf(viewer)) {
        result.rows.push_back(message->messageId);
    }
    return result;
}

// Serves the tests that step through one scenario by hand. The pieces that depend on the scenario
// are optional, because a test picks its scenario in its body. It has to call start first: press
// uses mail unchecked, and runTo counts from the moment start recorded.
class MailEffectsTest : public ::testing::Test {
protected:
    void start(const MailScenario& scenario, MailEffectTimes times = {}) {
        mail.emplace(fake, scenario);
        // Built after mail, which it works on. The scenario's menu quirks have to be passed along
        // here as well, since the effects do not receive the scenario itself.
        effects.emplace(*mail, fake, scheduler, scheduler, scenario.menuQuirks(), times);
        began = scheduler.now();
    }

    // Looks the key up at the moment of the press. A key without a node answers as a destroyed
    // element would, so a wrong key shows up as a failed expectation and does not dereference an
    // empty optional.
    platform::AXError press(const std::string& key) {
        const auto node = mail->facade().node(key);
        return node ? fake.performAction(fake.element(*node), "AXPress") : code::invalidUIElement;
    }

    // Times count from start and not from the previous call, in the same way as the times in the
    // tables: runTo(0.2) followed by runTo(0.4) advances the clock by 0.2 s.
    void runTo(double seconds) { scheduler.runUntil(began + seconds); }

    // The order matters at the end of a test: effects goes first, then mail, then the fake and the
    // scheduler that both were built on.
    SimScheduler scheduler;
    FakeAX fake{scheduler, [this] { return scheduler.currentQueueLabel(); }};
    std::optional<SimulatedMail> mail;
    std::optional<MailEffects> effects;
    platform::AbsoluteTime began{};
};

/// One simulated Mail with everything that changes it, on its own virtual clock.
struct Rig {
    // The members are built in the order of their declaration below, whatever the order here.
    // Effects, writes and keys each take the mail by reference, so it has to exist before them,
    // and the fake and the events have to exist before it.
    explicit Rig(const MailScenario& scenario, MailEffectTimes times = {})
        : mail(fake, scenario), effects(mail, fake, scheduler, scheduler, scenario.menuQuirks(), times),
          writes(mail, fake, scheduler), keys(mail, events, scheduler) {
        events.setFrontmost(mail.pid());
    }

    // Looks the key up anew for each call, because nodes come and go as Mail changes. A key such
    // as w1/overlay/schedule is resolved when its step runs, after the sheet has opened. A key
    // without a node turns into node id 0, so what the call then answers is left for the step's
    // expectation.
    AXElement element(const std::string& key) const {
        return fake.element(mail.facade().node(key).value_or(0));
    }

    // Each Rig has a clock of its own, so a delay left over from one case cannot fall due in the
    // next.
    SimScheduler scheduler;
    FakeAX fake{scheduler};
    FakeEventServices events{scheduler, scheduler.mainQueue()};
    SimulatedMail mail;
    MailEffects effects;
    MailWrites writes;
    MailKeys keys;
};

/// Something done to Mail at a virtual time, and what it answers.
struct Step {
    // Does the step and returns the error code of the call behind it. That code is what Mail
    // answers at once; what the step changes in Mail is looked at later.
    std::function<platform::AXError(Rig&)> act;
    // Seconds from the start of the case, not from the step before. Several steps may share a time
    // and then run in the order listed.
    double at = 0;
    // Steps are expected to succeed unless a row says otherwise, which is why {pressing(archive)}
    // is a complete step: it runs at 0 and expects success.
    platform::AXError answer = code::success;
};

// Returns a step and performs nothing yet. Key and action are captured by value, since the step
// outlives the arguments and runs after a Rig has been built for its case.
std::function<platform::AXError(Rig&)> acting(const std::string& key, const std::string& action) {
    return [=](Rig& rig) { return rig.fake.performAction(rig.element(key), action); };
}

std::function<platform::AXError(Rig&)> pressing(const std::string& key) {
    return acting(key, "AXPress");
}

// The value is a function of the Rig and not a value, because a value may itself contain elements,
// and those exist only once the case has its Rig. Use constant for plain values and elements for
// lists of rows.
std::function<platform::AXError(Rig&)> writing(const std::string& key, const std::string& attribute,
                                               std::function<platform::AXValue(Rig&)> value) {
    return [=](Rig& rig) { return rig.fake.setAttributeValue(rig.element(key), attribute, value(rig)); };
}

// Wraps a value that does not depend on the Rig in the form that writing expects.
std::function<platform::AXValue(Rig&)> constant(platform::AXValue value) {
    return [value](Rig&) { return value; };
}

// Turns keys into an array of elements when the step runs, in the order given. An empty list gives
// an empty array, which is how a case clears the selection.
std::function<platform::AXValue(Rig&)> elements(std::vector<std::string> keys) {
    return [keys](Rig& rig) {
        platform::AXValue::Array array;
        for (const std::string& key : keys) {
            array.emplace_back(rig.element(key));
        }
        return platform::AXValue(array);
    };
}

/// The key down and up, made as the system makes its own keys, posted to Mail through the taps.
std::function<platform::AXError(Rig&)> posting(std::uint16_t keyCode, platform::EventFlags flags) {
    // The table names the codes it uses through its cases: 36 is Return, 53 Escape, 48 Tab, 125
    // Down and 126 Up. Modifiers travel in the flags of both events, so Option-Down is posted as
    // 125 with arrow | option.
    return [=](Rig& rig) {
        const auto pair = SyntheticKeys::events(rig.events, keyCode, flags);
        if (!pair) {
            return code::failure;
        }
        // The key down has to be posted before the key up. Success afterwards means that both
        // events were posted, not that Mail acted on them: a chord that no item has also returns
        // success, and the state shows that nothing happened.
        rig.events.postToPid(rig.mail.pid(), pair->first);
        rig.events.postToPid(rig.mail.pid(), pair->second);
        return code::success;
    };
}

// One row of the big table. It describes a start (scenario, times and select), what is done to
// Mail (steps) and a single look at the result (at and after). To check two moments of the same
// course, the table holds two rows that differ in the last two fields, such as archive at 0.09 and
// at 0.1.
struct EffectCase {
    std::string name;
    // A function, so that each row gets its scenario made anew when its turn comes. Rows with
    // options pass a lambda that adds them to the default one.
    std::function<MailScenario()> scenario;
    // Delays that differ from the defaults. A delay that is reset switches its effect off: without
    // rowsLeave the archived row is still there after 10 s, and without disabledPress a press on a
    // disabled item answers success. The delay neighbourSelected counts from the moment the rows
    // leave, so 0.05 puts the new selection at 0.15 s, between the looks at 0.1 and 0.16.
    MailEffectTimes times;
    // Must be in ascending order of time, because the clock is run forward to each step in turn.
    std::vector<Step> steps;
    /// Virtual seconds from the start at which Mail is looked at.
    double at;
    // Listed in the order of Seen's members: rows, selection, undo name, front window, marks.
    // Reordering the struct would shift the meaning of the brace lists in the table.
    Seen after;
    /// The rows selected before the first press, when not the scenario's own.
    std::vector<std::string> select{};
};

MailScenario defaultMail() {
    return MailScenario::defaultMail();
}

// The default Mail with a compose window in front of the viewer, so sending or closing it brings
// the viewer back to the front.
MailScenario composing() {
    return MailScenario::defaultMail().composeWindow();
}

// Rows from top to bottom in the default sort order. It also serves as the expected selection
// after Select All.
const std::vector<std::string> inbox{newest, club, plan2, bill, oldest};
const std::vector<std::string> inboxWithoutNewest{club, plan2, bill, oldest};
// Taken from the enum, so the expected texts for a focused list follow a change of its value. The
// other focus numbers in the table are written out.
const std::string list = fmt::format("{}", static_cast<int>(MailWindowFocus::messageList));
const std::string viewerInbox = "viewer Inbox focus " + list;
// The flags that an arrow key is posted with even when no modifier is held. Modifiers are added to
// them and do not replace them, as in arrow | option.
constexpr platform::EventFlags arrow = SyntheticKeys::arrowKeyFlags;
constexpr platform::EventFlags option = platform::EventFlag::option;
constexpr platform::EventFlags shift = platform::EventFlag::shift;
constexpr platform::EventFlags control = platform::EventFlag::control;
constexpr platform::EventFlags command = platform::EventFlag::command;

// Lets a row state just the delay it is about; the others keep their defaults and follow when
// those change.
MailEffectTimes with(const std::function<void(MailEffectTimes&)>& change) {
    MailEffectTimes times;
    change(times);
    return times;
}

// Delays are pinned by looking just before and just after they fall due. Archive pressed at 0
// shows nothing at 0.09 and everything at 0.1, which also shows that runUntil includes what is due
// at its end time. Undo works on two delays: pressed at 0.6 with an earlier step remaining, the
// change is back by 0.85 while the command is still disabled, and at 1.05 the command offers the
// earlier step.
TEST_F(MailEffectsTest, PressesWritesAndKeysChangeMailWhenTheirDelayFallsDue) {
    // The reminder times are seconds since 1970, and the date and time fields each take their own
    // part of a written value. Writing 1780200000, which is 04:00 UTC, into the date field alone
    // keeps the 08:00 that the sheet offered: 1780200000 + 14400 = 1780214400. The value
    // 1780200420 lies seven minutes past the hour. A field with five-minute steps turns that into
    // 1780200300, and one that refuses the minute keeps the 0 it showed, giving 1780200000.
    const std::vector<EffectCase> cases{
        {"archive before its rows leave",
         defaultMail,
         {},
         {{pressing(archive)}},
         0.09,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        // Mail never shows the list without a selection in between: the next archive typed
        // would find Archive disabled.
        {"archive: rows leave and the row below is selected with them",
         defaultMail,
         {},
         {{pressing(archive)}},
         0.1,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive selecting late: rows leave",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbourSelected = 0.05; }),
         {{pressing(archive)}},
         0.1,
         {inboxWithoutNewest, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive selecting late: the row below is selected",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbourSelected = 0.05; }),
         {{pressing(archive)}},
         0.16,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive selecting above",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbour = MailNeighbour::above; }),
         {{pressing(archive)}},
         1,
         {{newest, club, bill, oldest}, {club}, "Move", viewerInbox, "unread in Home/Inbox"},
         {plan2}},
        {"archive selecting above, at the top: nothing",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbour = MailNeighbour::above; }),
         {{pressing(archive)}},
         1,
         {inboxWithoutNewest, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive selecting below, at the bottom: nothing",
         defaultMail,
         {},
         {{pressing(archive)}},
         1,
         {{newest, club, plan2, bill}, {}, "Move", viewerInbox, "unread in Home/Inbox"},
         {oldest}},
        {"archive selecting none",
         defaultMail,
         with([](MailEffectTimes& times) { times.neighbour = MailNeighbour::none; }),
         {{pressing(archive)}},
         1,
         {inboxWithoutNewest, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive that never happens",
         defaultMail,
         with([](MailEffectTimes& times) { times.rowsLeave.reset(); }),
         {{pressing(archive)}},
         10,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"archive of every row leaves nothing to select",
         [] { return defaultMail().selection(5); },
         {},
         {{pressing(archive)}},
         1,
         {{}, {}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"archive of two rows selects the one below both",
         defaultMail,
         {},
         {{pressing(archive)}},
         1,
         {{newest, bill, oldest}, {bill}, "Move", viewerInbox, "unread in Home/Inbox"},
         {club, plan2}},
        {"delete",
         defaultMail,
         {},
         {{pressing(deleteItem)}},
         1,
         {inboxWithoutNewest, {club}, "Delete", viewerInbox, "unread in Home/Trash"}},
        {"move to junk",
         defaultMail,
         {},
         {{pressing(junk)}},
         1,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Junk"}},
        {"move to a favourite mailbox",
         defaultMail,
         {},
         {{pressing(moveToClients)}},
         1,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Work/Clients"}},
        {"move to a mailbox inside another",
         defaultMail,
         {},
         {{pressing(moveToGarden)}},
         1,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Projects/Garden"}},
        {"undo puts the rows back and the selection with them",
         defaultMail,
         {},
         {{pressing(archive)}, {pressing(undo), 0.5}},
         0.6,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"undo with no step left stays disabled",
         defaultMail,
         {},
         {{pressing(archive)}, {pressing(undo), 0.5}},
         2,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"undo is disabled a moment while steps remain",
         defaultMail,
         {},
         {{pressing(markRead)}, {pressing(mute), 0.3}, {pressing(undo), 0.6}},
         0.85,
         {inbox, {newest}, std::nullopt, viewerInbox, "read in Home/Inbox"}},
        {"undo is enabled again while steps remain",
         defaultMail,
         {},
         {{pressing(markRead)}, {pressing(mute), 0.3}, {pressing(undo), 0.6}},
         1.05,
         {inbox, {newest}, "Mark as Read", viewerInbox, "read in Home/Inbox"}},
        // Mail handles presses in their order: Undo takes back the archive pressed before it, not
        // the mark that already shows.
        {"undo pressed before the last change shows takes that change back",
         defaultMail,
         {},
         {{pressing(markRead)}, {pressing(archive), 0.5}, {pressing(undo), 0.55}},
         1.1,
         {inbox, {newest}, "Mark as Read", viewerInbox, "read in Home/Inbox"}},
        // One Undo takes back one step: a snooze alone, not the archive before it.
        {"undo after remind me takes back the snooze alone",
         defaultMail,
         {},
         {{pressing(archive)}, {pressing(remindMe), 0.3}, {posting(36, 0), 1.0}, {pressing(undo), 1.5}},
         1.7,
         {inboxWithoutNewest, {club}, std::nullopt, viewerInbox, "unread in Home/Archive"}},
        // Mark as Read, Undo and Mute pressed at once: the Undo waits for the mark before it and
        // takes it back, and the mute pressed after it shows once it is done.
        {"undo pressed while a change is pending takes that one back and keeps a later one",
         defaultMail,
         {},
         {{pressing(flagRed)}, {pressing(markRead), 0.5}, {pressing(undo), 0.51}, {pressing(mute), 0.52}},
         1.5,
         {inbox, {newest}, "Mute", viewerInbox, "unread flag red muted in Home/Inbox"}},
        {"a second undo while disabled fails",
         defaultMail,
         {},
         {{pressing(markRead)},
          {pressing(mute), 0.3},
          {pressing(undo), 0.6},
          {pressing(undo), 0.65, code::failure}},
         2,
         {inbox, {newest}, "Mark as Read", viewerInbox, "read in Home/Inbox"}},
        {"mark as read",
         defaultMail,
         {},
         {{pressing(markRead)}},
         0.2,
         {inbox, {newest}, "Mark as Read", viewerInbox, "read in Home/Inbox"}},
        {"mark as read pressed again marks unread",
         defaultMail,
         {},
         {{pressing(markRead)}, {pressing(markRead), 0.5}},
         1,
         {inbox, {newest}, "Mark as Unread", viewerInbox, "unread in Home/Inbox"}},
        {"flag red",
         defaultMail,
         {},
         {{pressing(flagRed)}},
         1,
         {inbox, {newest}, "Flag", viewerInbox, "unread flag red in Home/Inbox"}},
        {"toggle flag twice",
         defaultMail,
         {},
         {{pressing(toggleFlag)}, {pressing(toggleFlag), 0.5}},
         1,
         {inbox, {newest}, "Flag", viewerInbox, "unread in Home/Inbox"}},
        {"mute",
         defaultMail,
         {},
         {{pressing(mute)}},
         1,
         {inbox, {newest}, "Mute", viewerInbox, "unread muted in Home/Inbox"}},
        {"reply: an untitled compose window first",
         defaultMail,
         {},
         {{pressing(reply)}},
         0.2,
         {inbox,
          {newest},
          std::nullopt,
          "compose '' focus 8 from 'Robin Hale <me@home.example>'",
          "unread in Home/Inbox"}},
        {"reply: the title follows",
         defaultMail,
         {},
         {{pressing(reply)}},
         0.5,
         {inbox,
          {newest},
          std::nullopt,
          "compose 'Re: Holiday plans' focus 8 from 'Robin Hale <me@home.example>'",
          "unread in Home/Inbox"}},
        {"forward focuses the address field",
         defaultMail,
         {},
         {{pressing(forward)}},
         0.5,
         {inbox,
          {newest},
          std::nullopt,
          "compose 'Fwd: Re: Holiday plans' focus 6 from 'Robin Hale <me@home.example>'",
          "unread in Home/Inbox"}},
        {"new message",
         defaultMail,
         {},
         {{pressing(newMessage)}},
         0.2,
         {inbox,
          {newest},
          std::nullopt,
          "compose '' focus 6 from 'Robin Hale <me@home.example>'",
          "unread in Home/Inbox"}},
        {"new message over a mailbox of another account is written from that account",
         [] { return defaultMail().anotherWindow(); },
         {},
         {{pressing(newMessage)}},
         0.2,
         {inbox,
          {newest},
          std::nullopt,
          "compose '' focus 6 from 'Robin Hale <me@work.example>'",
          "unread in Home/Inbox"}},
        {"send closes the compose window",
         composing,
         {},
         {{pressing(send)}},
         0.2,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"send without a compose window is disabled",
         defaultMail,
         {},
         {{pressing(send), 0, code::failure}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"a disabled press that does nothing",
         defaultMail,
         with([](MailEffectTimes& times) { times.disabledPress.reset(); }),
         {{pressing(undo), 0, code::success}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"mailbox search focuses the search field",
         defaultMail,
         {},
         {{pressing(search)}},
         0.06,
         {inbox, {newest}, std::nullopt, "viewer Inbox focus 3", "unread in Home/Inbox"}},
        {"select all",
         defaultMail,
         {},
         {{pressing(selectAll)}},
         0.06,
         {inbox, inbox, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"go to a favourite mailbox",
         defaultMail,
         {},
         {{pressing(goToClients)}},
         0.06,
         {{}, {}, std::nullopt, "viewer Clients focus " + list, "unread in Home/Inbox"}},
        {"remind me opens its sheet",
         defaultMail,
         {},
         {{pressing(remindMe)}},
         1.5,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
        // The sheet offers the first full hour at least an hour after the press, a time to come
        // whatever the message's date: 08:00 on the scheduler's day, 1778313600.
        {"remind me: Schedule closes the sheet, keeps the date the sheet offered and takes the row out",
         defaultMail,
         {},
         {{pressing(remindMe)}, {pressing("w1/overlay/schedule"), 0.6}},
         0.81,
         {inboxWithoutNewest, {club}, "Remind Me", viewerInbox, "unread remind at 1778313600 in Home/Inbox"}},
        {"remind me: the date written into the fields",
         defaultMail,
         {},
         {{pressing(remindMe)},
          {writing("w1/overlay/date", "AXValue", constant(platform::AXDate{1780200000})), 0.6},
          {writing("w1/overlay/time", "AXValue", constant(platform::AXDate{1780200000})), 0.6},
          {pressing("w1/overlay/schedule"), 0.7}},
         1,
         {inboxWithoutNewest, {club}, "Remind Me", viewerInbox, "unread remind at 1780200000 in Home/Inbox"}},
        {"remind me: the sheet stays until Mail follows Schedule",
         defaultMail,
         {},
         {{pressing(remindMe)}, {pressing("w1/overlay/schedule"), 0.6}},
         0.79,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
        {"remind me: Cancel closes the sheet and keeps no date",
         defaultMail,
         {},
         {{pressing(remindMe)}, {pressing("w1/overlay/cancel"), 0.6}},
         0.81,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"remind me: the date field takes the day and keeps the time of day",
         defaultMail,
         {},
         {{pressing(remindMe)},
          {writing("w1/overlay/date", "AXValue", constant(platform::AXDate{1780200000})), 0.6},
          {pressing("w1/overlay/schedule"), 0.7}},
         1,
         {inboxWithoutNewest, {club}, "Remind Me", viewerInbox, "unread remind at 1780214400 in Home/Inbox"}},
        {"remind me: a time field with five-minute steps rounds the minute",
         [] { return defaultMail().remindMeSheet({.minute = MailRemindMeSheet::Minute::roundedToFive}); },
         {},
         {{pressing(remindMe)},
          {writing("w1/overlay/date", "AXValue", constant(platform::AXDate{1780200420})), 0.6},
          {writing("w1/overlay/time", "AXValue", constant(platform::AXDate{1780200420})), 0.6},
          {pressing("w1/overlay/schedule"), 0.7}},
         1,
         {inboxWithoutNewest, {club}, "Remind Me", viewerInbox, "unread remind at 1780200300 in Home/Inbox"}},
        {"remind me: a time field refusing the minute keeps the one it showed",
         [] { return defaultMail().remindMeSheet({.minute = MailRemindMeSheet::Minute::refused}); },
         {},
         {{pressing(remindMe)},
          {writing("w1/overlay/date", "AXValue", constant(platform::AXDate{1780200420})), 0.6},
          {writing("w1/overlay/time", "AXValue", constant(platform::AXDate{1780200420})), 0.6},
          {pressing("w1/overlay/schedule"), 0.7}},
         1,
         {inboxWithoutNewest, {club}, "Remind Me", viewerInbox, "unread remind at 1780200000 in Home/Inbox"}},
        {"remind me: a press Mail answers late still opens the sheet",
         [] { return defaultMail().remindMeSheet({.pressUnanswered = true}); },
         {},
         {{pressing(remindMe), 0, code::cannotComplete}},
         0.6,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
        {"remind me: another sheet may open instead",
         [] { return defaultMail().remindMeSheet({.unrelated = true}); },
         {},
         {{pressing(remindMe)}},
         0.6,
         {inbox, {newest}, std::nullopt, viewerInbox + " sheet", "unread in Home/Inbox"}},
        {"remind me: a disabled Schedule does nothing",
         [] { return defaultMail().remindMeSheet({.schedule = MailRemindMeSheet::Schedule::disabled}); },
         {},
         {{pressing(remindMe)}, {pressing("w1/overlay/schedule"), 0.6, code::failure}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
        // The sheet holds the keyboard, as a person answers it.
        {"remind me: Return schedules the date the sheet shows",
         defaultMail,
         {},
         {{pressing(remindMe)}, {posting(36, 0), 0.6}},
         1,
         {inboxWithoutNewest, {club}, "Remind Me", viewerInbox, "unread remind at 1778313600 in Home/Inbox"}},
        {"remind me: Escape cancels",
         defaultMail,
         {},
         {{pressing(remindMe)}, {posting(53, 0), 0.6}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"remind me: the list behind the sheet takes no keys",
         defaultMail,
         {},
         {{pressing(remindMe)}, {posting(125, arrow), 0.6}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
        {"remind me: Return does nothing while Schedule is disabled",
         [] { return defaultMail().remindMeSheet({.schedule = MailRemindMeSheet::Schedule::disabled}); },
         {},
         {{pressing(remindMe)}, {posting(36, 0), 0.6}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
        {"remind me: a field takes nothing but a date",
         defaultMail,
         {},
         {{pressing(remindMe)},
          {writing("w1/overlay/date", "AXValue", constant(platform::AXValue("tomorrow"))), 0.6,
           code::illegalArgument}},
         0.8,
         {inbox, {newest}, std::nullopt, viewerInbox + " remind me", "unread in Home/Inbox"}},
        // Writes.
        {"the list confirms focus after its delay",
         [] { return defaultMail().focus(MailWindowFocus::sidebar); },
         {},
         {{writing("w1/list", "AXFocused", constant(true))}},
         0.09,
         {inbox, {newest}, std::nullopt, "viewer Inbox focus 1", "unread in Home/Inbox"}},
        {"the list takes focus",
         [] { return defaultMail().focus(MailWindowFocus::sidebar); },
         {},
         {{writing("w1/list", "AXFocused", constant(true))}},
         0.11,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"focus cannot be written away",
         defaultMail,
         {},
         {{writing("w1/list", "AXFocused", constant(false)), 0, code::illegalArgument}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"the list selection takes one row",
         defaultMail,
         {},
         {{writing("w1/list", "AXSelectedRows", elements({"w1/row/" + bill}))}},
         0.03,
         {inbox, {bill}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"the list selection is emptied",
         defaultMail,
         {},
         {{writing("w1/list", "AXSelectedRows", elements({}))}},
         0.03,
         {inbox, {}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"the list selection takes several rows",
         defaultMail,
         {},
         {{writing("w1/list", "AXSelectedRows", elements({"w1/row/" + bill, "w1/row/" + club}))}},
         0.03,
         {inbox, {bill, club}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"the list selection refuses what is not one of its rows",
         defaultMail,
         {},
         {{writing("w1/list", "AXSelectedRows", elements({"w1/row/" + bill, "w1/sidebar"})), 0,
           code::illegalArgument}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"a scrolled-to row changes nothing",
         defaultMail,
         {},
         {{acting("w1/row/" + oldest, "AXScrollToVisible")}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"the reading pane takes focus",
         defaultMail,
         {},
         {{writing("w1/pane/" + newest + "/web", "AXFocused", constant(true))}},
         0.06,
         {inbox, {newest}, std::nullopt, "viewer Inbox focus 2", "unread in Home/Inbox"}},
        {"any message of the conversation the pane shows takes focus, not only the selected one",
         defaultMail,
         {},
         {{writing("w1/pane/" + newest + "/web", "AXFocused", constant(true))}},
         0.06,
         {inbox, {plan2}, std::nullopt, "viewer Inbox focus 2", "unread in Home/Inbox"},
         {plan2}},
        {"a sidebar row chosen shows its mailbox",
         defaultMail,
         {},
         {{writing("w1/side/Work/Clients", "AXSelected", constant(true))}},
         0.11,
         {{}, {}, std::nullopt, "viewer Clients focus " + list, "unread in Home/Inbox"}},
        {"the sidebar's selection shows its mailbox",
         defaultMail,
         {},
         {{writing("w1/sidebar", "AXSelectedRows", elements({"w1/side/Home/Archive"}))}},
         0.11,
         {{}, {}, std::nullopt, "viewer Archive focus " + list, "unread in Home/Inbox"}},
        {"a window behind is raised",
         [] { return defaultMail().anotherWindow(); },
         {},
         {{acting("w1", "AXRaise")}},
         0.06,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"a window behind is made main",
         [] { return defaultMail().anotherWindow(); },
         {},
         {{writing("w1", "AXMain", constant(true))}},
         0.06,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        // Keys.
        {"Down moves the selection one row",
         defaultMail,
         {},
         {{posting(125, arrow)}},
         0.1,
         {inbox, {club}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Down with nothing selected selects the first row",
         [] { return defaultMail().selection(0); },
         {},
         {{posting(125, arrow)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Up with nothing selected selects the last row",
         [] { return defaultMail().selection(0); },
         {},
         {{posting(126, arrow)}},
         0.1,
         {inbox, {oldest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Down twice",
         defaultMail,
         {},
         {{posting(125, arrow)}, {posting(125, arrow), 0.1}},
         0.2,
         {inbox, {plan2}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Up at the top stays",
         defaultMail,
         {},
         {{posting(126, arrow)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Down at the bottom stays",
         defaultMail,
         {},
         {{posting(125, arrow)}},
         0.1,
         {inbox, {oldest}, std::nullopt, viewerInbox, "unread in Home/Inbox"},
         {oldest}},
        {"Down with several rows selected selects the one after them",
         defaultMail,
         {},
         {{posting(125, arrow)}},
         0.1,
         {inbox, {bill}, std::nullopt, viewerInbox, "unread in Home/Inbox"},
         {club, plan2}},
        {"Up with several rows selected selects the one before them",
         defaultMail,
         {},
         {{posting(126, arrow)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"},
         {club, plan2}},
        {"Down with several rows selected down to the last selects the last alone",
         defaultMail,
         {},
         {{posting(125, arrow)}},
         0.1,
         {inbox, {oldest}, std::nullopt, viewerInbox, "unread in Home/Inbox"},
         {bill, oldest}},
        {"Down while the sidebar has focus",
         [] { return defaultMail().focus(MailWindowFocus::sidebar); },
         {},
         {{posting(125, arrow)}},
         0.1,
         {inbox, {newest}, std::nullopt, "viewer Inbox focus 1", "unread in Home/Inbox"}},
        {"Option-Down steps through the conversation",
         defaultMail,
         {},
         {{posting(125, arrow | option)}},
         0.1,
         {inbox, {plan2}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Option-Up steps back through it",
         defaultMail,
         {},
         {{posting(126, arrow | option)}},
         0.1,
         {inbox, {plan2}, std::nullopt, viewerInbox, "unread in Home/Inbox"},
         {oldest}},
        {"Option-Down in a one-message conversation",
         defaultMail,
         {},
         {{posting(125, arrow | option)}},
         0.1,
         {inbox, {club}, std::nullopt, viewerInbox, "unread in Home/Inbox"},
         {club}},
        {"Escape closes the open menu",
         [] { return defaultMail().openMenu(std::string(ids::messageMenu)); },
         {},
         {{posting(53, 0)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"a letter typed into the compose body",
         [] { return composing(); },
         {},
         {{posting(0, 0)}, {posting(0, shift), 0.05}, {posting(36, 0), 0.1}},
         0.2,
         {inbox,
          {newest},
          std::nullopt,
          "compose 'Re: Holiday plans' focus 8 body 'Sounds good.aA\n'",
          "unread in Home/Inbox"}},
        // Mail hands keys typed while it opens a compose window to that window, in their order.
        {"keys typed while a reply opens go into its body",
         defaultMail,
         {},
         {{pressing(reply)}, {posting(4, 0), 0.05}, {posting(34, 0), 0.1}},
         0.3,
         {inbox,
          {newest},
          std::nullopt,
          "compose '' focus 8 from 'Robin Hale <me@home.example>' body 'hi'",
          "unread in Home/Inbox"}},
        {"letters typed into the To field, then Tab on to the Subject field",
         [] { return defaultMail().composeWindow(MailWindowFocus::toField); },
         {},
         {{posting(0, 0)}, {posting(48, 0), 0.05}, {posting(48, 0), 0.1}, {posting(0, 0), 0.15}},
         0.2,
         {inbox,
          {newest},
          std::nullopt,
          "compose 'Re: Holiday plansa' focus 5 to 'a' body 'Sounds good.'",
          "unread in Home/Inbox"}},
        {"Shift-Tab goes back through the fields and stops at the To field",
         [] { return composing(); },
         {},
         {{posting(48, shift)},
          {posting(48, shift), 0.05},
          {posting(48, shift), 0.1},
          {posting(48, shift), 0.15}},
         0.2,
         {inbox,
          {newest},
          std::nullopt,
          "compose 'Re: Holiday plans' focus 6 body 'Sounds good.'",
          "unread in Home/Inbox"}},
        {"a word typed into the search field",
         [] { return defaultMail().focus(MailWindowFocus::searchField); },
         {},
         {{posting(15, 0)}, {posting(14, 0), 0.05}},
         0.1,
         {inbox, {newest}, std::nullopt, "viewer Inbox focus 3 search 're'", "unread in Home/Inbox"}},
        {"Escape in the search field ends the search and gives the list the keyboard",
         [] { return defaultMail().focus(MailWindowFocus::searchField); },
         {},
         {{posting(15, 0)}, {posting(53, 0), 0.05}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"a letter in the list types nowhere",
         defaultMail,
         {},
         {{posting(0, 0)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Command-N is New Message's key equivalent",
         defaultMail,
         {},
         {{posting(45, command)}},
         0.22,
         {inbox,
          {newest},
          std::nullopt,
          "compose '' focus 6 from 'Robin Hale <me@home.example>'",
          "unread in Home/Inbox"}},
        {"Command-W is Close's: the compose window closes",
         [] { return composing(); },
         {},
         {{posting(13, command)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Command-W leaves the viewer",
         defaultMail,
         {},
         {{posting(13, command)}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"Control-Command-A is Archive's",
         defaultMail,
         {},
         {{posting(0, command | control)}},
         0.2,
         {inboxWithoutNewest, {club}, "Move", viewerInbox, "unread in Home/Archive"}},
        {"Command-Delete is Delete's, by its glyph",
         defaultMail,
         {},
         {{posting(51, command)}},
         0.2,
         {inboxWithoutNewest, {club}, "Delete", viewerInbox, "unread in Home/Trash"}},
        {"a chord no item has does nothing",
         defaultMail,
         {},
         {{posting(40, command)}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"the chord of a disabled item does nothing",
         defaultMail,
         {},
         {{posting(2, command | shift)}},
         1,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        // View and mailbox items.
        {"get new mail: the waiting message arrives",
         [] { return defaultMail().newMailWaiting(); },
         {},
         {{pressing(getNewMail)}},
         1,
         {{"<welcome@club.example>", newest, club, plan2, bill, oldest},
          {newest},
          std::nullopt,
          viewerInbox,
          "unread in Home/Inbox"}},
        {"get new mail before it arrives",
         [] { return defaultMail().newMailWaiting(); },
         {},
         {{pressing(getNewMail)}},
         0.9,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"organize by conversation turned off",
         defaultMail,
         {},
         {{pressing(byConversation)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox + " by message", "unread in Home/Inbox"}},
        {"every conversation opened",
         defaultMail,
         {},
         {{pressing(expandAll)}},
         0.1,
         {inbox, {newest}, std::nullopt, viewerInbox + " conversations open", "unread in Home/Inbox"}},
        {"every conversation opened, then closed again",
         defaultMail,
         {},
         {{pressing(expandAll)}, {pressing(collapseAll), 0.1}},
         0.2,
         {inbox, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"a list by message has no conversations to open",
         defaultMail,
         {},
         {{pressing(byConversation)}, {pressing(expandAll), 0.1, code::failure}},
         0.3,
         {inbox, {newest}, std::nullopt, viewerInbox + " by message", "unread in Home/Inbox"}},
        {"sorted oldest first",
         defaultMail,
         {},
         {{pressing(sortAscending)}},
         0.1,
         {{oldest, bill, plan2, club, newest}, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
        {"sorted by sender, Z first",
         defaultMail,
         {},
         {{pressing(sortByFrom)}},
         0.1,
         {{bill, club, plan2, newest, oldest}, {newest}, std::nullopt, viewerInbox, "unread in Home/Inbox"}},
    };
    // The name goes into a scoped trace, so a failure inside the shared loop tells which row it
    // belongs to.
    for (const EffectCase& row : cases) {
        SCOPED_TRACE(row.name);
        Rig rig{row.scenario(), row.times};
        // An empty list means that the scenario's own selection stays. It cannot ask for an empty
        // selection; rows that need one start from selection(0) instead.
        if (!row.select.empty()) {
            rig.mail.model().select(MailScenario::viewer, row.select);
        }
        // Read after the selection is in place, as the zero point for the times of the steps and
        // of the look.
        const platform::AbsoluteTime start = rig.scheduler.now();
        for (std::size_t index = 0; index < row.steps.size(); ++index) {
            // First everything due up to this time happens, then the step is done. With the
            // archive at 0 and Undo at 0.5, the row has already left when Undo is pressed.
            rig.scheduler.runUntil(start + row.steps[index].at);
            EXPECT_EQ(row.steps[index].act(rig), row.steps[index].answer) << "step " << index;
        }
        // Has to lie at or after the last step. Effects that fall due later stay pending and end
        // with the Rig.
        rig.scheduler.runUntil(start + row.at);
        EXPECT_EQ(seen(rig.mail.model().state()), row.after);
    }
}

// Follows the check marks of the View menu from the default list to one that is sorted and grouped
// differently. It reads them through the accessibility tree, so it covers the way from a press
// through the model back to the menu.
TEST(MailViewMarksTest, TheViewMenuMarksHowTheFrontListIsShown) {
    Rig rig{defaultMail()};
    const auto marked = [&] {
        std::vector<std::string> checked;
        for (const std::string& key :
             {byConversation, sub(sortBy, ids::sortByDate), sub(sortBy, ids::sortByDateSent), sortByFrom,
              sortAscending, sub(sortBy, ids::sortDescending)}) {
            const auto mark = AX::attribute(rig.fake, rig.element(key), "AXMenuItemMarkChar");
            // An item without a mark may lack the attribute, hold another type or hold an empty
            // string; all three count as unmarked here.
            if (mark && mark->as<std::string>() && !mark->as<std::string>()->empty()) {
                // Keeps what follows the last dot of the key, which leaves the short name of the
                // item, such as "dateSent".
                checked.push_back(key.substr(key.rfind('.') + 1));
            }
        }
        return checked;
    };
    EXPECT_EQ(marked(), (std::vector<std::string>{"organizeByConversation", "date", "descending"}));
    // The first press is a toggle and clears its own mark. The other two choose from groups, so
    // "date" gives way to "dateSent" and "descending" to "ascending" without being pressed
    // themselves.
    for (const std::string& key : {byConversation, sub(sortBy, ids::sortByDateSent), sortAscending}) {
        EXPECT_EQ(rig.fake.performAction(rig.element(key), "AXPress"), code::success);
    }
    // The presses change the list after a short delay, so the marks are read again once 0.1 s has
    // passed.
    rig.scheduler.runUntil(rig.scheduler.now() + 0.1);
    EXPECT_EQ(marked(), (std::vector<std::string>{"dateSent", "ascending"}));
}

// One row of the sidebar table. Two mailboxes at different depths are enough to tell the results
// apart: closing Projects hides Kestrova alone, while closing the account hides Inbox as well.
struct DisclosureCase {
    std::string name;
    std::vector<Step> steps;
    double at;
    /// Which of Home's rows the sidebar shows: Inbox below the account, Kestrova below Projects.
    bool inboxShown;
    bool kestrovaShown;
};

TEST(MailDisclosureTest, SidebarRowsOpenAndCloseWhenTheirDelayFallsDue) {
    const std::string home = "w1/side/Home";
    const std::string projects = home + "/Projects";
    // The looks at 0.39 and 0.41 enclose the delay with which Mail follows. The row that opens
    // Projects again presses at 0 and at 0.5 and looks at 0.91, which leaves the second press the
    // same 0.41 s as the first. A write that asks for the state the row already has succeeds and
    // changes nothing.
    const std::vector<DisclosureCase> cases{
        {"closing a row keeps its children until Mail follows",
         {{writing(projects, "AXDisclosing", constant(false))}},
         0.39,
         true,
         true},
        {"a row closed by its attribute",
         {{writing(projects, "AXDisclosing", constant(false))}},
         0.41,
         true,
         false},
        {"a row closed by its triangle", {{pressing(projects + "/triangle")}}, 0.41, true, false},
        {"a closed row opened again by its triangle",
         {{pressing(projects + "/triangle")}, {pressing(projects + "/triangle"), 0.5}},
         0.91,
         true,
         true},
        {"an account closed hides every mailbox below it",
         {{writing(home, "AXDisclosing", constant(false))}},
         0.41,
         false,
         false},
        {"an open row asked to open stays open",
         {{writing(projects, "AXDisclosing", constant(true))}},
         0.41,
         true,
         true},
        {"a value that is not a truth value",
         {{writing(projects, "AXDisclosing", constant(platform::AXValue(std::string("no")))), 0,
           code::illegalArgument}},
         0.41,
         true,
         true},
    };
    for (const DisclosureCase& row : cases) {
        SCOPED_TRACE(row.name);
        Rig rig{defaultMail()};
        const platform::AbsoluteTime start = rig.scheduler.now();
        for (std::size_t index = 0; index < row.steps.size(); ++index) {
            rig.scheduler.runUntil(start + row.steps[index].at);
            EXPECT_EQ(row.steps[index].act(rig), row.steps[index].answer) << "step " << index;
        }
        rig.scheduler.runUntil(start + row.at);
        // A hidden row has no node in the tree, so the test asks whether the key exists and not
        // for some attribute of visibility.
        EXPECT_EQ(rig.mail.facade().node(home + "/Inbox").has_value(), row.inboxShown);
        EXPECT_EQ(rig.mail.facade().node(projects + "/Kestrova").has_value(), row.kestrovaShown);
    }
}

TEST(MailSidebarChoiceTest, AChosenRowIsSelectedAtOnceWhileTheListFollowsLater) {
    Rig rig{defaultMail()};
    const std::string clients = "w1/side/Work/Clients";
    // Reads the attribute through the fake, as a client would. An error or a missing value
    // compares unequal to true and so counts as not selected.
    const auto selected = [&](const std::string& key) {
        return rig.fake.copyAttributeValue(rig.element(key), "AXSelected").value == platform::AXValue(true);
    };
    // Calls the step directly, outside a table. The clock does not move between this write and the
    // three checks after it, so they see the state at the moment of the answer.
    ASSERT_EQ(writing(clients, "AXSelected", constant(true))(rig), code::success);
    EXPECT_TRUE(selected(clients));
    EXPECT_FALSE(selected("w1/side/Home/Inbox"));
    EXPECT_EQ(seen(rig.mail.model().state()).rows, inbox) << "the list still shows the inbox";
    // The sidebar cases of the big table look at the same 0.11 s, by which time the list has
    // followed the chosen mailbox.
    rig.scheduler.runUntil(rig.scheduler.now() + 0.11);
    EXPECT_TRUE(selected(clients));
    EXPECT_EQ(seen(rig.mail.model().state()).front, "viewer Clients focus " + list);
}

/// What a watcher of Mail's list hears, each as "<target> <notification>", in order.
struct NoticeCase {
    std::string name;
    std::function<MailScenario()> scenario;
    // Run in the same way as the steps of EffectCase, with times counted from the start of the
    // row.
    std::vector<Step> steps;
    double at;
    // The complete list in order. A notification too many fails the row as surely as one that is
    // missing.
    std::vector<std::string> heard;
    // The rows to select before the watcher starts; when empty, the scenario's own selection
    // stays. It is applied before the observer is registered, so it is not heard itself.
    std::vector<std::string> select{};
};

// Makes a step that changes the model directly, past the presses and their delays. Notices about
// such a change are therefore expected at time 0, and the step itself answers success whatever the
// change did.
std::function<platform::AXError(Rig&)> changing(std::function<void(MailModel&)> change) {
    return [change](Rig& rig) {
        change(rig.mail.model());
        return code::success;
    };
}

// The id of a filler message in a longer list. In a scenario with 30 rows the number is also the
// row, counted from 0, so bulk(29) is the last one.
std::string bulk(int index) {
    return fmt::format("<bulk-{}@home.example>", index);
}

TEST(MailNoticesTest, AWatcherOfTheListHearsWhatChangesAroundIt) {
    // The two rows that press Down differ by one start row. Rows are 48 points high and the list
    // shows y 112 to 860. From bulk(13) the selection moves to row 14, which ends at 112 + 15 × 48
    // = 832 and is in full view. From bulk(14) it moves to row 15, which ends at 880, so the list
    // has to scroll, and that adds the move of the list and the new value of the scroll bar.
    const std::vector<NoticeCase> cases{
        {"Down moves the selection",
         defaultMail,
         {{posting(125, arrow)}},
         0.1,
         {"list AXSelectedRowsChanged"}},
        {"archive: rows leave and a neighbour is selected with them",
         defaultMail,
         {{pressing(archive)}},
         0.2,
         {"list AXSelectedRowsChanged", "list AXRowCountChanged", "list AXResized"}},
        {"reply takes focus to its window",
         defaultMail,
         {{pressing(reply)}},
         1,
         {"application AXFocusedWindowChanged", "application AXFocusedUIElementChanged"}},
        {"a new message's window closed as it shows: each change of window is heard",
         defaultMail,
         {{pressing(newMessage)},
          {changing([](MailModel& model) { model.closeWindow(model.state().windows.front().id); }), 0.2}},
         0.3,
         {"application AXFocusedWindowChanged", "application AXFocusedUIElementChanged",
          "application AXFocusedWindowChanged", "application AXFocusedUIElementChanged"}},
        {"mailbox search takes focus to the field",
         defaultMail,
         {{pressing(search)}},
         1,
         {"application AXFocusedUIElementChanged"}},
        {"the window moved",
         defaultMail,
         {{changing([](MailModel& model) {
             // Differs from the window's frame in its origin alone, so a move is heard and no
             // resize.
             model.setFrame(MailScenario::viewer, {100, 70, 1200, 800});
         })}},
         0,
         {"window AXWindowMoved"}},
        {"the window resized",
         defaultMail,
         {{changing([](MailModel& model) {
             // The counterpart: the origin stays and the size changes, so a resize is heard and no
             // move.
             model.setFrame(MailScenario::viewer, {80, 60, 1000, 700});
         })}},
         0,
         {"window AXWindowResized"}},
        {"a row far down scrolled into view",
         [] { return defaultMail().selection(30); },
         {{acting("w1/row/" + bulk(29), "AXScrollToVisible")}},
         0,
         {"list AXMoved", "scroll bar AXValueChanged"}},
        {"Down past the last row shown scrolls the list",
         [] { return defaultMail().selection(30); },
         {{posting(125, arrow)}},
         0.1,
         {"list AXSelectedRowsChanged", "list AXMoved", "scroll bar AXValueChanged"},
         {bulk(14)}},
        {"Down within the rows shown does not scroll",
         [] { return defaultMail().selection(30); },
         {{posting(125, arrow)}},
         0.1,
         {"list AXSelectedRowsChanged"},
         {bulk(13)}},
        {"the list's window closes",
         [] { return defaultMail().anotherWindow(); },
         {{changing([](MailModel& model) { model.closeWindow(model.state().windows.front().id); })}},
         0,
         {"list AXUIElementDestroyed", "application AXFocusedWindowChanged"}},
        {"Mail quits",
         defaultMail,
         {{changing(
             [](MailModel& model) { model.change([](MailState& state) { state.running = false; }); })}},
         0,
         {"list AXUIElementDestroyed"}},
        {"a mark changes nothing the watcher follows", defaultMail, {{pressing(markRead)}}, 1, {}},
    };
    for (const NoticeCase& row : cases) {
        SCOPED_TRACE(row.name);
        Rig rig{row.scenario()};
        if (!row.select.empty()) {
            rig.mail.model().select(MailScenario::viewer, row.select);
        }
        // Takes the front window and not the main viewer. In the row where the list's window
        // closes, the front one is the second window, and its list is the one that has to report
        // its end.
        const std::string window = fmt::format("w{}", rig.mail.model().state().windows.front().id);
        // Looked up once, before the steps run. An element compares by its node, so these copies
        // still match in a notice about a list that has just been destroyed.
        const std::map<std::string, AXElement> targets{
            {"application", rig.fake.createApplication(rig.mail.pid())},
            {"list", rig.element(window + "/list")},
            {"window", rig.element(window)},
            {"scroll bar", rig.element(window + "/listScroll/scrollBar")}};
        std::vector<std::string> heard;
        auto observer = rig.fake
                            .createObserver(rig.mail.pid(), rig.scheduler.mainQueue(),
                                            [&](const AXElement& element, const std::string& name) {
                                                // Puts the label of the matching target in front of
                                                // the name. A notice from an element outside this
                                                // map leaves no trace in heard.
                                                for (const auto& [label, target] : targets) {
                                                    if (element == target) {
                                                        heard.push_back(label + " " + name);
                                                    }
                                                }
                                            })
                            .value;
        // Together these are the notices a row can hear; a change that raises none of them gives
        // an empty list, as marking a message as read does.
        const std::vector<std::pair<std::string, std::vector<std::string>>> registrations{
            {"list",
             {"AXSelectedRowsChanged", "AXRowCountChanged", "AXUIElementDestroyed", "AXResized", "AXMoved"}},
            {"application", {"AXFocusedWindowChanged", "AXFocusedUIElementChanged"}},
            {"window", {"AXWindowMoved", "AXWindowResized"}},
            {"scroll bar", {"AXValueChanged"}}};
        for (const auto& [label, names] : registrations) {
            for (const std::string& name : names) {
                EXPECT_EQ(observer->addNotification(targets.at(label), name), code::success)
                    << label << " " << name;
            }
        }
        const platform::AbsoluteTime start = rig.scheduler.now();
        for (std::size_t index = 0; index < row.steps.size(); ++index) {
            rig.scheduler.runUntil(start + row.steps[index].at);
            EXPECT_EQ(row.steps[index].act(rig), row.steps[index].answer) << "step " << index;
        }
        // Needed even when the time is 0: notices are queued for the main queue and reach the
        // handler only when the scheduler runs.
        rig.scheduler.runUntil(start + row.at);
        EXPECT_EQ(heard, row.heard);
    }
}

TEST(MailScrollTest, ARowScrolledIntoViewEndsInsideTheScrollAreaAndMovesTheListNoFurther) {
    Rig rig{defaultMail().selection(30)};
    // Reads position and size through the tree and prints the vertical extent, so an expectation
    // shows where a row starts and ends. A key without these attributes gives "(none)" and fails
    // the comparison instead of crashing.
    const auto frameOf = [&](const std::string& key) {
        const auto position = AX::attribute(rig.fake, rig.element(key), "AXPosition");
        const auto size = AX::attribute(rig.fake, rig.element(key), "AXSize");
        const auto* point = position ? position->as<platform::AXPoint>() : nullptr;
        const auto* extent = size ? size->as<platform::AXSize>() : nullptr;
        return point && extent ? fmt::format("y {} to {}", point->y, point->y + extent->height) : "(none)";
    };
    // The value runs from 0 at the top to 1 at the end. A missing value gives -1, which lies
    // outside that range and cannot pass for a real one.
    const auto scrollValue = [&] {
        const auto value = AX::attribute(rig.fake, rig.element("w1/listScroll/scrollBar"), "AXValue");
        return value && value->as<double>() ? *value->as<double>() : -1;
    };
    // The area shows rows from y 112 to 860, 48 points each: row 15 is the first cut off.
    EXPECT_EQ(frameOf("w1/listScroll"), "y 112 to 860");
    EXPECT_EQ(frameOf("w1/row/" + bulk(15)), "y 832 to 880");
    // The row ends at 880 and the area at 860, so the list scrolls by the missing 20 points and
    // not by a whole row or page.
    EXPECT_EQ(rig.fake.performAction(rig.element("w1/row/" + bulk(15)), "AXScrollToVisible"), code::success);
    EXPECT_EQ(frameOf("w1/row/" + bulk(15)), "y 812 to 860");
    // Row 10 is already in full view, so the request succeeds but moves nothing: row 15 stays
    // where the earlier scroll left it.
    EXPECT_EQ(rig.fake.performAction(rig.element("w1/row/" + bulk(10)), "AXScrollToVisible"), code::success);
    EXPECT_EQ(frameOf("w1/row/" + bulk(15)), "y 812 to 860");
    // The rows take 30 × 48 = 1440 points and the area shows 748, which leaves 692 to scroll.
    // Having moved by 20, the bar stands at 20 / 692.
    EXPECT_DOUBLE_EQ(scrollValue(), 20.0 / (30 * 48 - 748));
    // Showing the last row needs the whole scroll range: 112 + 29 × 48 − 692 = 812, which ends
    // exactly at the lower edge and puts the bar at 1.
    EXPECT_EQ(rig.fake.performAction(rig.element("w1/row/" + bulk(29)), "AXScrollToVisible"), code::success);
    EXPECT_EQ(frameOf("w1/row/" + bulk(29)), "y 812 to 860");
    EXPECT_DOUBLE_EQ(scrollValue(), 1);
    // A row above the visible part is aligned with the upper edge, whereas a row below it is
    // aligned with the lower one. For row 0 that means no scrolling is left.
    EXPECT_EQ(rig.fake.performAction(rig.element("w1/row/" + newest), "AXScrollToVisible"), code::success);
    EXPECT_EQ(frameOf("w1/row/" + newest), "y 112 to 160");
    EXPECT_DOUBLE_EQ(scrollValue(), 0);
}

TEST(MailScrollTest, RowsStandWhereTheWindowSaysItShowsTheList) {
    Rig rig{defaultMail().selection(30)};
    rig.mail.model().change([](MailState& state) {
        MailWindow& viewer = state.windows.front();
        viewer.frame = MailFrame{10, 20, 1000, 700};
        // The area is given relative to the window. With the window at 10,20 the list appears at
        // 10 + 190 = 200 and 20 + 40 = 60, as checked below.
        std::get<MailViewer>(viewer.content).listArea = MailFrame{190, 40, 500, 600};
    });
    const auto frameOf = [&](const std::string& key) {
        const auto position = AX::attribute(rig.fake, rig.element(key), "AXPosition");
        const auto size = AX::attribute(rig.fake, rig.element(key), "AXSize");
        const auto* point = position ? position->as<platform::AXPoint>() : nullptr;
        const auto* extent = size ? size->as<platform::AXSize>() : nullptr;
        return point && extent ? fmt::format("{},{} {}x{}", point->x, point->y, extent->width, extent->height)
                               : "(none)";
    };
    EXPECT_EQ(frameOf("w1/listScroll"), "200,60 500x600");
    // This is row 1, one row height below the top of the area: 60 + 48 = 108. Rows take their
    // width from the area too.
    EXPECT_EQ(frameOf("w1/row/" + club), "200,108 500x48");
    // The list scrolls no further than its rows fill the area the window shows.
    ASSERT_EQ(rig.fake.performAction(rig.element("w1/row/" + bulk(29)), "AXScrollToVisible"), code::success);
    // The area ends at 60 + 600 = 660, so the last row, 48 points high, starts at 612. The larger
    // default area would have put it elsewhere.
    EXPECT_EQ(frameOf("w1/row/" + bulk(29)), "200,612 500x48");
}

// Rows far down the list leave while the list shows its top: the row selected in their place is
// scrolled into view, as it is after every move of the selection.
TEST(MailScrollTest, TheRowSelectedAfterRowsLeaveIsScrolledIntoView) {
    Rig rig{defaultMail().selection(60)};
    // The two rows do not touch, so the one selected afterwards tells how it is chosen: bulk(31)
    // follows the first of them, not the second.
    rig.mail.model().select(MailScenario::viewer, {bulk(30), bulk(50)});
    ASSERT_EQ(rig.fake.performAction(rig.element(archive), "AXPress"), code::success);
    rig.scheduler.runUntil(rig.scheduler.now() + Duration::seconds(1));
    // A copy of the state. The references and message pointers taken below point into it, so it
    // has to stay a named variable until the end of the test.
    const MailState state = rig.mail.model().state();
    const MailWindow& window = *state.window(MailScenario::viewer);
    const auto& viewer = std::get<MailViewer>(window.content);
    ASSERT_EQ(viewer.selection, std::vector{bulk(31)});
    const auto rows = state.rowsOf(viewer);
    const MailListGeometry geometry(window, viewer, rows.size());
    // The geometry is asked by row number, so the message has to be found first. The rows are
    // pointers to messages, and the projection reads the id through them. An id that is not in the
    // list would give the number of rows, one past the last.
    const MailFrame row = geometry.row(
        static_cast<std::size_t>(std::ranges::find(rows, bulk(31), &MailMessage::messageId) - rows.begin()));
    // Top and bottom are checked separately, so a row that is only partly visible fails.
    EXPECT_GE(row.y, geometry.visible.y);
    EXPECT_LE(row.y + row.height, geometry.visible.y + geometry.visible.height);
}

TEST_F(MailEffectsTest, ArchiveThroughTheTreeDestroysTheRowAndUndoBringsItBack) {
    start(MailScenario::defaultMail());
    // Taken before the archive, because the key no longer leads to this node once the row has left
    // the tree.
    const auto row = mail->facade().node("w1/row/" + newest);
    ASSERT_EQ(press(archive), code::success);
    runTo(0.2);
    // The old node has to be dead and not merely detached: a client that still holds its element
    // is told that it is invalid.
    EXPECT_EQ(fake.copyAttributeValue(fake.element(row.value_or(0)), "AXRole").error, code::invalidUIElement);
    // Pressed at 0.2 s, after the archive has taken effect, so the undo has a finished step to
    // take back. The look at 0.4 s leaves it 0.2 s.
    ASSERT_EQ(press(undo), code::success);
    runTo(0.4);
    EXPECT_EQ(seen(mail->model().state()).rows, inbox);
    // The row is found under its old key again, since keys are built from the message's id.
    EXPECT_TRUE(mail->facade().node("w1/row/" + newest));
}

TEST_F(MailEffectsTest, SendClosesTheComposeWindowWhoseOldElementIsThenInvalid) {
    start(MailScenario::defaultMail());
    ASSERT_EQ(press(reply), code::success);
    runTo(0.2);
    const AXElement app = fake.createApplication(mail->pid());
    // Finds the window as a client does, by asking the application for its focused window. At 0.2
    // s the reply's window is already there.
    const auto compose = AX::attribute(fake, app, "AXFocusedWindow");
    ASSERT_TRUE(compose && compose->as<AXElement>());
    // Held across the closing of the window on purpose: the last check needs the element of a
    // window that no longer exists.
    const AXElement window = *compose->as<AXElement>();
    // Reads the title anew on each call, so the same element is asked before and after the title
    // arrives. An empty title and a missing one stay distinct, as "" and "(none)".
    const auto title = [&] {
        const auto value = AX::attribute(fake, window, "AXTitle");
        const auto* text = value ? value->as<std::string>() : nullptr;
        return text ? *text : "(none)";
    };
    EXPECT_EQ(title(), "");
    runTo(0.5);
    EXPECT_EQ(title(), "Re: Holiday plans");
    ASSERT_EQ(press(send), code::success);
    // Half a second after Send, well past the 0.2 s at which the big table already sees the
    // compose window closed.
    runTo(1.0);
    EXPECT_EQ(fake.copyAttributeValue(window, "AXTitle").error, code::invalidUIElement);
}

// Mail takes keys and Accessibility requests in the order they came: a press right after typed
// letters finds them in the window, though Mail had not got round to them on its own yet.
TEST(MailKeysOrderTest, APressRightAfterTypedLettersComesAfterThem) {
    Rig rig{MailScenario::defaultMail().composeWindow(MailWindowFocus::toField)};
    // Reads what the To field holds at the moment of the call. Once the compose window is gone it
    // returns a fixed text, which the last expectation relies on.
    const auto typedTo = [&rig] {
        const MailState state = rig.mail.model().state();
        const auto* compose = std::get_if<MailCompose>(&state.windows.front().content);
        return compose ? compose->toText : "(no compose window)";
    };
    ASSERT_EQ(posting(4, 0)(rig), code::success);
    ASSERT_EQ(posting(34, 0)(rig), code::success);
    // The letters reach Mail, which gets round to them only later.
    rig.scheduler.runUntil(rig.scheduler.now() + Duration::seconds(0.005));
    // Confirms the situation the test is about. If the letters had been handled by now, the press
    // below would prove nothing about the order.
    ASSERT_TRUE(rig.keys.keysWaiting());
    // Pressing Send has to make Mail take the waiting letters first. The next two checks follow
    // without moving the clock, so it is the press that brought them in.
    ASSERT_EQ(pressing(send)(rig), code::success);
    EXPECT_EQ(typedTo(), "hi");
    EXPECT_FALSE(rig.keys.keysWaiting());
    // Gives Send the time to take effect, since right after the press the window was still open
    // and could be read.
    rig.scheduler.runUntil(rig.scheduler.now() + Duration::seconds(1));
    EXPECT_EQ(typedTo(), "(no compose window)") << "Send closed the window";
}

TEST_F(MailEffectsTest, TheSameInputsLeaveTheSameCallLog) {
    // Builds a complete world of its own on each call and touches nothing of the fixture, so the
    // two runs share no clock, tree or log.
    const auto run = [] {
        SimScheduler scheduler;
        FakeAX fake{scheduler};
        SimulatedMail mail{fake, MailScenario::defaultMail()};
        MailEffects effects{mail, fake, scheduler, scheduler};
        const auto start = scheduler.now();
        for (const std::string& key : {archive, markRead, undo}) {
            // The key is dereferenced without a check: the three menu items are expected to exist
            // throughout. The answer is not looked at here, because it is part of the log that is
            // compared.
            fake.performAction(fake.element(*mail.facade().node(key)), "AXPress");
            scheduler.runUntil(scheduler.now() + 0.5);
            const AXElement app = fake.createApplication(mail.pid());
            // The value is dropped; the read is made for its entry in the call log, next to that
            // of the press.
            AX::attribute(fake, app, "AXFocusedWindow");
        }
        // The three rounds take 1.5 s, so this leaves 3.5 s for delayed effects to finish before
        // the state is taken.
        scheduler.runUntil(start + 5);
        return std::pair(fake.callLog(), mail.model().state());
    };
    // The log entries carry times, nodes and answers, so the comparison also fails when only the
    // moment or the order of a call differs between the runs.
    EXPECT_EQ(run(), run());
}

} // namespace
} // namespace kestrova::sim
