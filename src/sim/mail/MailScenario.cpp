/*
 * Builds a repeatable simulated Mail as plain data and then changes it step by step. A static
 * starting point fills in accounts, messages and one viewer window, and the chained methods edit
 * the mail state, the tree quirks, the menu quirks or the failures and return the same object.
 * Order matters in a chain: the front window, the message dates and the menu keys are taken as
 * they stand at the moment of the call, so a later step does not reach back into an earlier one.
 */
#include "sim/mail/MailScenario.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <limits>
#include <map>
#include <set>

namespace kestrova::sim {

namespace {

// The readers' limits the variants step just beyond.
constexpr int listSearchDepth = 12;
constexpr int listSearchElements = 2000;
constexpr int labelWalkWidth = 50;
constexpr std::size_t menuTreeItems = 2000;

/// A fixed moment of 2026, so that dates never follow the test's clock.
constexpr double firstDate = 1'780'000'000;

// The account's own mailboxes follow the six standard ones in the order given, so Home ends with
// Projects and Receipts.
std::vector<MailMailbox> standardMailboxes(std::vector<MailMailbox> own) {
    std::vector<MailMailbox> mailboxes{{"Inbox"}, {"Drafts"}, {"Sent"}, {"Junk"}, {"Trash"}, {"Archive"}};
    mailboxes.insert(mailboxes.end(), own.begin(), own.end());
    return mailboxes;
}

/// The user, as the accounts send for them.
constexpr std::string_view userName = "Robin Hale";
constexpr std::string_view homeAddress = "me@home.example";

/// Every sender of the sample mail with the address Mail gives after the name, one written with
/// capitals as people write theirs.
const std::map<std::string, std::string, std::less<>>& senderAddresses() {
    // Built once, on first use. A name used as a sender anywhere below needs an entry here,
    // because message() looks it up with at(), which throws std::out_of_range for an unknown one.
    static const std::map<std::string, std::string, std::less<>> addresses{
        {"Ada Byron", "ada@home.example"},          {"Ben Ito", "Ben@Ito.example"},
        {"Bulk Sender", "notices@bulk.example"},    {"Chess Club", "news@chess.example"},
        {"Corner Shop", "offers@shop.example"},     {"Dana Osei", "dana@work.example"},
        {"Eli Park", "eli@work.example"},           {"Farah Nair", "farah@nair.example"},
        {"Gus Lindqvist", "gus@lindqvist.example"}, {"Hana Sato", "hana@sato.example"},
        {"Ivo Kranjc", "ivo@kranjc.example"},       {"Jo Mensah", "jo@mensah.example"},
        {"Kim Ferreira", "kim@ferreira.example"},   {"Lea Novak", "lea@novak.example"},
        {"Mateo Alvarez", "mateo@alvarez.example"}, {"Nia Okafor", "nia@okafor.example"},
        {"Omar Haddad", "omar@haddad.example"},     {std::string(userName), std::string(homeAddress)},
    };
    return addresses;
}

// Dates count in hours from firstDate and may be negative: 5 gives 1,780,018,000, five hours after
// it, and -2 gives two hours before it.
MailMessage message(std::string messageId, std::string sender, std::string subject, double hoursLater,
                    std::string conversation, MailboxPath mailbox, bool read = true) {
    // Looked up before the return statement, which moves `sender` away.
    std::string address = senderAddresses().at(sender);
    return {.messageId = std::move(messageId),
            .sender = std::move(sender),
            .subject = std::move(subject),
            .date = firstDate + hoursLater * 3600,
            .read = read,
            .conversation = std::move(conversation),
            .mailbox = std::move(mailbox),
            .address = std::move(address)};
}

} // namespace

const MailboxPath& MailScenario::inbox() {
    static const MailboxPath path{"Home", "Inbox"};
    return path;
}

MailScenario MailScenario::defaultMail() {
    MailScenario scenario;
    MailState& state = scenario.state_;
    state.pid = 4242;
    state.accounts = {
        {"Home",
         standardMailboxes({{"Projects", {{"Kestrova"}, {"Garden"}}}, {"Receipts"}}),
         {std::string(homeAddress)},
         std::string(userName)},
        {"Work",
         standardMailboxes({{"Clients"}}),
         {"me@work.example", "Me@Alias.example"},
         std::string(userName)},
    };
    state.favorites = {{inbox()},
                       {{"Work", "Clients"}},
                       MailFavorite::of(MailString::allInboxes),
                       MailFavorite::of(MailString::flagged),
                       MailFavorite::of(MailString::allSent),
                       MailFavorite::of(MailString::allDrafts),
                       MailFavorite::of(MailString::remindMe)};
    state.smartMailboxes = {"Today"};
    const MailboxPath workInbox{"Work", "Inbox"};
    state.messages = {
        message("<plan-1@home.example>", "Ada Byron", "Holiday plans", 0, "plans", inbox()),
        message("<plan-2@home.example>", "Ben Ito", "Re: Holiday plans", 2, "plans", inbox()),
        message("<plan-3@home.example>", "Ada Byron", "Re: Holiday plans", 5, "plans", inbox(), false),
        message("<bill@shop.example>", "Corner Shop", "Your receipt", 1, "bill", inbox()),
        message("<news@club.example>", "Chess Club", "Friday's match", 3, "club", inbox(), false),
        message("<q3@work.example>", "Dana Osei", "Quarterly figures", 4, "q3", workInbox, false),
        message("<lunch@work.example>", "Eli Park", "Lunch?", 6, "lunch", workInbox),
    };
    // The selected message is unread and, at hour 5, the newest of the Home inbox; the one at hour
    // 6 lies in the Work inbox.
    state.windows = {{.id = viewer,
                      .content = MailViewer{.shownMailbox = inbox(),
                                            .selection = {"<plan-3@home.example>"},
                                            .listsConversations = false},
                      .focus = MailWindowFocus::messageList}};
    // The viewer holds id 1, so windows opened later get 2, 3 and so on, and the "w1" keys go on
    // meaning the viewer.
    state.nextWindowId = viewer + 1;
    return scenario;
}

// The first window is the frontmost one, and the methods that open a window insert it there. The
// list must not be empty, which holds because defaultMail() puts the viewer in and nothing here
// removes a window.
MailWindow& MailScenario::front() {
    return state_.windows.front();
}

MailScenario MailScenario::desktopMail() {
    MailScenario scenario = defaultMail();
    // Senders and subjects are combined by index, so every run shows the same mailbox.
    static const std::vector<std::string> senders{
        "Ada Byron",  "Ben Ito",       "Corner Shop", "Chess Club", "Dana Osei", "Eli Park",
        "Farah Nair", "Gus Lindqvist", "Hana Sato",   "Ivo Kranjc", "Jo Mensah", "Kim Ferreira",
        "Lea Novak",  "Mateo Alvarez", "Nia Okafor",  "Omar Haddad"};
    static const std::vector<std::string> subjects{"Weekly update",
                                                   "Invoice",
                                                   "Meeting notes",
                                                   "Can we talk tomorrow?",
                                                   "Photos from the trip",
                                                   "Draft for review",
                                                   "Your order has shipped",
                                                   "Reminder",
                                                   "Quick question",
                                                   "Agenda",
                                                   "Travel plans",
                                                   "Newsletter",
                                                   "Thanks!",
                                                   "Budget",
                                                   "Re: Schedule",
                                                   "Tickets"};
    // Together 300 messages, which take the indices 0 to 299 in this order: the Home inbox 0 to
    // 139, the Work inbox 140 to 249, the archive 250 to 279 and Clients 280 to 299.
    const std::vector<std::pair<MailboxPath, int>> mailboxes{
        {inbox(), 140}, {{"Work", "Inbox"}, 110}, {{"Home", "Archive"}, 30}, {{"Work", "Clients"}, 20}};
    // Runs on across the mailboxes, which keeps the message and conversation ids unique, while
    // `number` starts again in each mailbox so that its dates start again near firstDate.
    int index = 0;
    for (const auto& [mailbox, count] : mailboxes) {
        for (int number = 0; number < count; ++number, ++index) {
            // Both lists hold 16 entries, and 7 and 5 share no factor with 16, so 16 messages in a
            // row use every sender and every subject once; index 3 gives entry 21 % 16 = 5, Eli
            // Park, and entry 15, Tickets. Dates go back 5.5 hours a message from one hour before
            // firstDate, so the last of the 140 in the Home inbox is 765.5 hours old, about 32
            // days. Every fourth index, from 0 on, is unread.
            MailMessage older =
                message(fmt::format("<desk-{}@{}.example>", index, fmt::join(mailbox, ".")),
                        senders[static_cast<std::size_t>(index * 7) % senders.size()],
                        subjects[static_cast<std::size_t>(index * 5) % subjects.size()], -1.0 - number * 5.5,
                        fmt::format("desk-{}", index), mailbox, index % 4 != 0);
            // Red wins where both rules match: index 110 is a multiple of 11 and also leaves 6
            // when divided by 13.
            if (index % 11 == 0) {
                older.flag = FlagColor::red;
            } else if (index % 13 == 6) {
                // Set aside to reply to later, with Reply Later's colour.
                older.flag = FlagColor::orange;
            }
            scenario.state_.messages.push_back(std::move(older));
        }
    }
    // A person sees the conversations the list is organised by, as Mail draws them.
    std::get<MailViewer>(scenario.front().content).listsConversations = true;
    scenario.state_.remindMeBehavior = MailRemindMeBehavior::keepInMailbox;
    scenario.state_.messages.push_back(message("<draft-1@home.example>", std::string(userName),
                                               "Garden plans", -2, "draft-1", {"Home", "Drafts"}));
    return scenario;
}

// Sets the mark on every message present, clearing it where the sender is not in the set. Messages
// added afterwards and those in `incoming` are not touched, so add mail first. Call it once, since
// each call appends the sent message with the same id again.
MailScenario& MailScenario::mailingLists(MailBlockingQuirks quirks) {
    static const std::set<std::string, std::less<>> lists{"Corner Shop", "Chess Club", "Ivo Kranjc"};
    for (MailMessage& shown : state_.messages) {
        shown.unsubscribable = lists.contains(shown.sender);
    }
    // At hour 3 the reply falls between the second message of the "plans" conversation, at hour 2,
    // and the third, at hour 5.
    MailMessage sent = message("<sent-1@home.example>", std::string(userName), "Re: Holiday plans", 3,
                               "plans", {"Home", "Sent"});
    sent.to = {"ben@ito.example"};
    state_.messages.push_back(std::move(sent));
    state_.blocking.quirks = quirks;
    return *this;
}

// Works in two passes, because the span depends on the newest date of both lists and must stay the
// same for every message; gaps and order are kept. With newMailWaiting() the newest is the waiting
// message at hour 7, which lands at now - 300, and the one at hour 6 at now - 3900. Messages added
// later are dated from firstDate again, so this belongs after the calls that add mail. Empty lists
// are left as they are.
MailScenario& MailScenario::datedBefore(double now) {
    constexpr double newestAge = 5 * 60;
    const std::vector<std::vector<MailMessage>*> lists{&state_.messages, &state_.incoming};
    double newest = 0;
    for (const std::vector<MailMessage>* messages : lists) {
        for (const MailMessage& shown : *messages) {
            newest = std::max(newest, shown.date);
        }
    }
    for (std::vector<MailMessage>* messages : lists) {
        for (MailMessage& shown : *messages) {
            shown.date += now - newestAge - newest;
        }
    }
    return *this;
}

MailScenario& MailScenario::pid(std::int32_t pid) {
    state_.pid = pid;
    return *this;
}

MailScenario& MailScenario::language(std::string language) {
    state_.language = std::move(language);
    return *this;
}

MailScenario& MailScenario::remindMeBehavior(MailRemindMeBehavior behavior) {
    state_.remindMeBehavior = behavior;
    return *this;
}

// The default inbox holds five messages, so a count of 7 adds bulk-5 and bulk-6, dated 6 and 7
// hours before firstDate. Numbering from the present size keeps the ids unique when a later call
// asks for more. A count of 0 adds nothing and empties the selection.
MailScenario& MailScenario::selection(std::size_t count) {
    for (std::size_t index = state_.messagesIn(inbox()).size(); index < count; ++index) {
        state_.messages.push_back(message(fmt::format("<bulk-{}@home.example>", index), "Bulk Sender",
                                          fmt::format("Notice {}", index), -1.0 - static_cast<double>(index),
                                          fmt::format("bulk-{}", index), inbox()));
    }
    std::vector<std::string> selected;
    // Asked for again after the loop above, since the first result lacks the added messages and
    // push_back may have moved the old ones in memory. When the inbox holds more than `count`, the
    // first ones in this order are taken.
    for (const MailMessage* shown : state_.messagesIn(inbox())) {
        if (selected.size() == count) {
            break;
        }
        selected.push_back(shown->messageId);
    }
    // The viewer is found by its id and not through front(), as a dialog or another window may
    // have been opened before it.
    for (MailWindow& window : state_.windows) {
        if (auto* viewerContent = std::get_if<MailViewer>(&window.content);
            viewerContent && window.id == viewer) {
            viewerContent->selection = std::move(selected);
            break;
        }
    }
    return *this;
}

// Goes to `incoming` and not to `messages`. At hour 7 it is newer than everything defaultMail()
// holds.
MailScenario& MailScenario::newMailWaiting() {
    state_.incoming.push_back(
        message("<welcome@club.example>", "Chess Club", "Welcome back", 7, "welcome", inbox(), false));
    return *this;
}

MailScenario& MailScenario::listBeyondSearchDepth() {
    // Window, split group and scroll area put the table at depth 3 without wrappers.
    treeQuirks_.listWrapperDepth = listSearchDepth + 1 - 3;
    return *this;
}

MailScenario& MailScenario::listBeyondSearchElements() {
    // The elements before the list use up the whole allowance, so the list itself would be number
    // 2001 at the earliest.
    treeQuirks_.elementsBeforeList = listSearchElements;
    return *this;
}

MailScenario& MailScenario::rowsTooWideForLabels() {
    treeQuirks_.rowPadding = labelWalkWidth;
    return *this;
}

MailScenario& MailScenario::collapsedSidebar() {
    treeQuirks_.collapsedSidebar = true;
    return *this;
}

MailScenario& MailScenario::withoutIdentifier(std::string identifier) {
    menuQuirks_.missingIdentifiers.insert(std::move(identifier));
    return *this;
}

// One entry is kept for each identifier: a second call for the same one replaces its top menu.
MailScenario& MailScenario::itemUnderTopMenu(std::string identifier, std::string topMenu) {
    menuQuirks_.movedItems[std::move(identifier)] = std::move(topMenu);
    return *this;
}

MailScenario& MailScenario::noMenuBar() {
    menuQuirks_.noMenuBar = true;
    return *this;
}

MailScenario& MailScenario::thousandsOfMenuItems() {
    menuQuirks_.extraServices = menuTreeItems;
    return *this;
}

// Applies to the window in front at the time of the call: dialog().focus(f) changes the dialog,
// focus(f).dialog() the window behind it. The same holds for overlay().
MailScenario& MailScenario::focus(MailWindowFocus focus) {
    front().focus = focus;
    return *this;
}

MailScenario& MailScenario::openMenu(std::string topMenu) {
    state_.openMenu = std::move(topMenu);
    return *this;
}

MailScenario& MailScenario::overlay(MailOverlay overlay) {
    front().overlay = overlay;
    return *this;
}

MailScenario& MailScenario::dialog() {
    state_.windows.insert(state_.windows.begin(),
                          {.id = state_.nextWindowId++, .content = MailDialog{"Delete Mailbox"}});
    return *this;
}

MailScenario& MailScenario::remindMeSheet(MailRemindMeSheet sheet) {
    state_.remindMeSheet = sheet;
    return *this;
}

MailScenario& MailScenario::anotherWindow() {
    // Taken before the insertion, after which front() is the new window. The id stays valid when
    // the vector moves its windows; a reference would not.
    const MailWindowId behind = front().id;
    // Mail cascades a second viewer down and to the right of the first.
    state_.windows.insert(state_.windows.begin(), {.id = state_.nextWindowId++,
                                                   .content = MailViewer{.shownMailbox = {"Work", "Inbox"}},
                                                   .frame = MailFrame{110, 90, 1200, 800}});
    state_.focusedElementWindow = behind;
    return *this;
}

// The windows and their focus stay as they were; only the application loses the front.
MailScenario& MailScenario::anotherApplication() {
    state_.frontmost = false;
    return *this;
}

MailScenario& MailScenario::composeWindow(MailWindowFocus focus) {
    state_.windows.insert(state_.windows.begin(),
                          {.id = state_.nextWindowId++,
                           .content = MailCompose{.subject = "Re: Holiday plans",
                                                  .to = {"Ada Byron <ada@home.example>"},
                                                  .cc = {"Ben Ito <ben@home.example>"},
                                                  .body = "Sounds good."},
                           .focus = focus});
    return *this;
}

// Shows the message that the default viewer has selected, so both windows point at the same mail.
MailScenario& MailScenario::messageWindow() {
    state_.windows.insert(state_.windows.begin(), {.id = state_.nextWindowId++,
                                                   .content = MailMessageView{"<plan-3@home.example>"},
                                                   .focus = MailWindowFocus::message});
    return *this;
}

MailScenario MailScenario::hungMail() {
    // hung() returns a reference to the temporary scenario, and returning by value copies it
    // before the temporary ends. slowMail() and untrustedProcess() rely on the same.
    return defaultMail().hung();
}

MailScenario MailScenario::slowMail(double seconds) {
    return defaultMail().latency(seconds);
}

MailScenario MailScenario::untrustedProcess() {
    return defaultMail().untrusted();
}

MailScenario& MailScenario::latency(double seconds) {
    failures_.latency = seconds;
    return *this;
}

// Shares its field with latency(), so whichever is called last decides.
MailScenario& MailScenario::hung() {
    return latency(std::numeric_limits<double>::infinity());
}

MailScenario& MailScenario::untrusted() {
    failures_.untrusted = true;
    return *this;
}

// Faults add up: one for a key that already has some is appended after them. The key is not
// checked here.
MailScenario& MailScenario::failing(std::string key, FakeAXFault fault) {
    failures_.faults.emplace_back(std::move(key), std::move(fault));
    return *this;
}

MailScenario& MailScenario::failingPress(const std::string& identifier, platform::AXError error) {
    // Menu items are keyed by their identifier below their menu.
    const std::string ending = "/" + identifier;
    // The menu bar is built from the state and menu quirks as they are now, so steps that change
    // either belong before this call. Every matching item gets the fault; without a match nothing
    // is added.
    for (const MailNodeSpec& spec : MailMenus::menuBar(state_, menuQuirks_)) {
        if (spec.key.ends_with(ending)) {
            failing(spec.key, {FakeAXCallKind::performAction, "AXPress", error});
        }
    }
    return *this;
}

} // namespace kestrova::sim
