#pragma once

// The simulated Mail's state: accounts and their mailboxes, messages, windows front to back, where
// keyboard focus is, the open menu and the language Mail runs in. Every change goes through one
// lock and is then told to the listeners, outside the lock, so the same model serves a test on
// the virtual clock and a person typing on real threads.

#include "core/mail/FlagColor.hpp"
#include "core/mail/MailStrings.hpp"
#include "sim/mail/MailBlocking.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova::sim {

/// A mailbox by its titles from the account down ("Work", "Projects", "Kestrova").
using MailboxPath = std::vector<std::string>;
using MailWindowId = std::int64_t;

struct MailMailbox {
    std::string name;
    std::vector<MailMailbox> children{};
    bool operator==(const MailMailbox&) const = default;
};

struct MailAccount {
    std::string name;
    std::vector<MailMailbox> mailboxes{};
    /// The user's own addresses at this account.
    std::vector<std::string> addresses{};
    /// The name the user sends under from this account.
    std::string fullName{};
    bool operator==(const MailAccount&) const = default;
};

struct MailMessage {
    std::string messageId;
    std::string sender;
    std::string subject;
    /// Seconds since 1970.
    double date = 0;
    bool read = false;
    std::optional<FlagColor> flag{};
    bool muted = false;
    /// Messages with the same conversation key form one conversation.
    std::string conversation{};
    MailboxPath mailbox{};
    /// When Mail brings the message back, as scheduled through the Remind Me sheet; seconds
    /// since 1970.
    std::optional<double> remindAt{};
    /// The sender's address, which Mail's script gives after the name; empty: Mail cannot read
    /// the message's sender.
    std::string address{};
    /// The recipients' addresses, as a sent message has them.
    std::vector<std::string> to{};
    std::vector<std::string> cc{};
    /// The message names a way to leave its mailing list.
    bool unsubscribable = false;
    bool operator==(const MailMessage&) const = default;
};

/// Where keyboard focus sits inside a window.
enum class MailWindowFocus {
    messageList,
    sidebar,
    /// The reading pane, or the message of a message window.
    message,
    searchField,
    /// Mail still names the search field as focused, but the search field denies it and the list
    /// claims focus.
    staleSearchField,
    subjectField,
    toField,
    ccField,
    body,
};

/// A frame in the window server's coordinates: origin at the top left of the primary screen, y
/// growing downwards.
struct MailFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const MailFrame&) const = default;
};

/// Something hanging on a window: a sheet, a popover, or the Remind Me sheet.
enum class MailOverlay { sheet, popover, remindMe };

/// Which row Mail selects once the selected rows have left the list.
enum class MailNeighbour { below, above, none };

/// What the message list is sorted by.
enum class MailSortField { date, dateSent, from };

struct MailViewer {
    MailboxPath shownMailbox{};
    /// Message-IDs of the selected rows, in list order.
    std::vector<std::string> selection{};
    bool organizedByConversation = true;
    /// Organised by conversation, the list draws each conversation as Mail does: collapsed, one
    /// row, its newest message's; expanded, that row with the conversation's other messages below
    /// it. Off, every message keeps a row of its own in the sort order, as the tests' default Mail
    /// keeps its inbox of five rows.
    bool listsConversations = true;
    /// View › Expand All Conversations opened every conversation of the list; Collapse All
    /// closes them again.
    bool conversationsExpanded = false;
    bool readingPane = true;
    bool sidebarShown = true;
    /// The sidebar row just chosen: the outline selects it at once, while the list still shows
    /// the mailbox before it until Mail has loaded this one.
    std::optional<MailboxPath> chosenMailbox{};
    /// The sidebar row that holds the selection when it is not the mailbox's own row under its
    /// account (a favourite, a smart mailbox), by its path in the sidebar.
    std::optional<MailboxPath> chosenRow{};
    /// Points the message list is scrolled down by.
    double scrolledBy = 0;
    /// Where the window draws the part of the message list its scroll area shows, from the
    /// window's top left; nothing while it stands where Mail lays it out.
    std::optional<MailFrame> listArea{};
    MailSortField sortField = MailSortField::date;
    /// Oldest (or A) first; Mail's default is the newest first.
    bool ascending = false;
    /// What is typed in the search field.
    std::string searchText{};
    /// The message of the reading pane whose web area holds focus while focus is in the message;
    /// while it names none the pane shows, the selected message's.
    std::optional<std::string> paneFocus{};

    /// The mailbox whose sidebar row is selected.
    const MailboxPath& sidebarSelection() const { return chosenMailbox ? *chosenMailbox : shownMailbox; }

    bool operator==(const MailViewer&) const = default;
};

struct MailMessageView {
    std::string messageId;
    bool operator==(const MailMessageView&) const = default;
};

struct MailCompose {
    std::string subject{};
    std::vector<std::string> to{};
    std::vector<std::string> cc{};
    /// What is typed in the To and Cc fields besides their address tokens.
    std::string toText{};
    std::string ccText{};
    std::string body{};
    /// The From pop-up's value; Mail shows no pop-up while it is empty.
    std::string from{};
    /// Mail shows an untitled window for a moment before the title follows the subject.
    bool titlePending = false;
    bool operator==(const MailCompose&) const = default;
};

/// A dialog: a window of its own with the dialog subrole.
struct MailDialog {
    std::string title;
    /// What it asks; without an alert it shows one OK button.
    std::optional<MailAlert> alert{};
    bool operator==(const MailDialog&) const = default;
};

struct MailWindow {
    MailWindowId id = 0;
    std::variant<MailViewer, MailMessageView, MailCompose, MailDialog> content;
    MailWindowFocus focus = MailWindowFocus::messageList;
    std::optional<MailOverlay> overlay{};
    /// Where the user put the window; nothing while it stands where Mail opens its kind.
    std::optional<MailFrame> frame{};
    /// The date and time the Remind Me sheet's fields show, in seconds since 1970.
    double remindMeDate = 0;
    /// An alert hanging on the window as a sheet.
    std::optional<MailAlert> alertSheet{};
    /// Minimised: Mail keeps the window, but it is not on screen.
    bool minimized = false;

    /// Where the window stands on screen.
    MailFrame shownFrame() const;
    /// Where its sheet or popover stands: below the title bar, centred.
    MailFrame overlayFrame() const;
    bool operator==(const MailWindow&) const = default;
};

/// One step Mail's Undo takes back: each message it changed as it was and as the step left it
/// (none before: a copy it made), and the rows the viewer it acted in had selected when it was
/// asked for, which Mail selects again.
struct MailUndoStep {
    struct Change {
        std::optional<MailMessage> before{};
        MailMessage after;
        bool operator==(const Change&) const = default;
    };
    std::string title;
    std::vector<Change> changes{};
    std::optional<MailWindowId> viewer{};
    std::vector<std::string> selection{};
    bool operator==(const MailUndoStep&) const = default;
};

/// Titles of the mailboxes that Mail's sidebar shows above the accounts.
struct MailFavorite {
    MailboxPath mailbox;
    /// One of Mail's own mailboxes (All Inboxes, Flagged, ...), titled from Mail's string tables;
    /// none: an account's mailbox, titled by its name.
    std::optional<MailString> own{};

    /// What starts the single name of one of Mail's own mailboxes, which no account's can start with.
    static constexpr std::string_view ownMailboxMark = "\n";
    /// Where one of Mail's own mailboxes stands: a path no account can have.
    static MailboxPath ownMailbox(MailString string);
    /// Which of Mail's own mailboxes `mailbox` is; nothing for an account's mailbox.
    static std::optional<MailString> ownString(const MailboxPath& mailbox);
    static MailFavorite of(MailString string) { return {ownMailbox(string), string}; }
    /// The mailbox below Flagged that gathers the messages flagged with `color`.
    static MailboxPath flagMailbox(FlagColor color);
    /// The colour whose mailbox below Flagged `mailbox` is; nothing for any other mailbox.
    static std::optional<FlagColor> flagColor(const MailboxPath& mailbox);
    /// The title Mail's sidebar and Go to Favorite Mailbox menu show for it.
    std::string title(std::string_view language) const;
    /// The path of its row under the Favorites heading of the sidebar.
    MailboxPath sidebarPath(std::string_view language) const;
    bool operator==(const MailFavorite&) const = default;
};

/// The path of a smart mailbox's row under the Smart Mailboxes heading of the sidebar, which is
/// also the mailbox the row shows.
MailboxPath smartMailboxPath(const std::string& name);

/// A mailbox the sidebar lists below a favourite, by its title there.
struct MailSidebarMailbox {
    std::string title;
    MailboxPath mailbox;
    bool operator==(const MailSidebarMailbox&) const = default;
};

/// How this Mail's Remind Me sheet departs from the sheet as Mail usually shows it.
struct MailRemindMeSheet {
    /// What the date and time fields answer for their value.
    enum class Value { date, text, none };
    /// What the time field makes of the minute written to it.
    enum class Minute {
        kept,
        /// Rounded to the nearest five minutes, as a stepper with coarse steps does.
        roundedToFive,
        /// The rest of the time is taken and the minute the field showed stays.
        refused,
    };
    enum class Schedule { enabled, disabled, missing };

    Value value = Value::date;
    Minute minute = Minute::kept;
    Schedule schedule = Schedule::enabled;
    /// Remind Me opens a sheet of another kind instead.
    bool unrelated = false;
    /// Mail names the sheet itself, not its window, as the focused window.
    bool focusedWindow = false;
    /// Mail busies itself with the sheet before it answers the press of Remind Me, which so
    /// answers "cannot complete" although it went through.
    bool pressUnanswered = false;
    bool operator==(const MailRemindMeSheet&) const = default;
};

/// Mail ▸ Settings ▸ General ▸ Remind Me behavior: where a message goes when Remind Me is set on it.
enum class MailRemindMeBehavior {
    /// Keep in the Inbox: the message stays in its mailbox and shows in Remind Me too.
    keepInMailbox,
    /// Move to “Remind Me”: the message leaves its mailbox until its reminder.
    moveToRemindMe,
};

struct MailState {
    std::int32_t pid = 0;
    bool running = true;
    /// Another application is in front; Mail keeps its windows but not the keyboard.
    bool frontmost = true;
    /// The language code of the string tables Mail shows its titles from.
    std::string language = "en";
    std::vector<MailAccount> accounts{};
    std::vector<MailFavorite> favorites{};
    std::vector<std::string> smartMailboxes{};
    std::vector<MailMessage> messages{};
    /// Messages waiting on the server until Mail gets new mail.
    std::vector<MailMessage> incoming{};
    /// Sidebar rows whose children are hidden, by the path the row stands for (an account is a
    /// path of its name alone).
    std::vector<MailboxPath> collapsedMailboxes{};
    /// Front to back; the first is the focused window.
    std::vector<MailWindow> windows{};
    /// Keyboard focus sits in a window behind the focused one (a window took focus without its
    /// element reporting it yet).
    std::optional<MailWindowId> focusedElementWindow{};
    /// The top menu whose menu is open, by identifier.
    std::optional<std::string> openMenu{};
    /// What Undo would undo, shown in its title.
    std::optional<std::string> undoAction{};
    /// The steps Undo takes back, the last one registered last.
    std::vector<MailUndoStep> undoSteps{};
    MailWindowId nextWindowId = 1;
    MailRemindMeSheet remindMeSheet{};
    /// Edit › Substitutions: Smart Quotes and Smart Dashes are checked.
    bool smartQuotes = true;
    bool smartDashes = true;
    /// Mail keeps Archive disabled for a moment after a compose window closed.
    bool archiveHeld = false;
    /// Presses Mail has taken that move the keyboard (a compose window opening, the search field
    /// taking it, a window closing, a mailbox shown) and has yet to carry out: keys that reach
    /// Mail meanwhile wait for them, as Mail handles events in their order, so that keys typed
    /// while a compose window opens go to that window.
    int focusMovesPending = 0;
    MailBlocking blocking{};
    /// The tests' scenarios move a message; a person's Mail keeps it, as Mail does by default.
    MailRemindMeBehavior remindMeBehavior = MailRemindMeBehavior::moveToRemindMe;

    const MailMessage* message(const std::string& messageId) const;
    const MailWindow* window(MailWindowId id) const;
    /// Whether the list of `mailbox` shows `message`. An account's mailbox shows its messages but,
    /// when Remind Me moves them, those Mail is to bring back later; Mail's own mailboxes gather
    /// theirs from every account: All Inboxes the inboxes, Remind Me the messages to be brought
    /// back, and so on.
    bool lists(const MailboxPath& mailbox, const MailMessage& message) const;
    /// The messages of `mailbox`, newest first.
    std::vector<const MailMessage*> messagesIn(const MailboxPath& mailbox) const;
    /// The rows of the viewer's list, in the viewer's sort order; a conversation's row stands
    /// where its first message in that order would.
    std::vector<const MailMessage*> rowsOf(const MailViewer& viewer) const;
    /// Whether the viewer's list draws conversations, one row for each unless expanded.
    static bool listsConversations(const MailViewer& viewer) {
        return viewer.organizedByConversation && viewer.listsConversations;
    }
    /// The messages of `message`'s conversation that the viewer's list shows, `message` among them.
    std::vector<const MailMessage*> conversationIn(const MailViewer& viewer,
                                                   const MailMessage& message) const;
    /// The messages the viewer's selection stands for, as Mail's items act on them: the row of a
    /// collapsed conversation stands for every message of it the list shows.
    std::vector<std::string> selectedMessages(const MailViewer& viewer) const;
    /// The messages the viewer's reading pane shows, newest first: organised by conversation, the
    /// whole conversation of the only selected message; otherwise that message alone; none unless
    /// one message is selected.
    std::vector<std::string> paneMessages(const MailViewer& viewer) const;
    /// The row Mail selects in the list of the viewer `viewer` once `leaving` has left it: below,
    /// the row that takes the place of the first of them, which stays near where the person was
    /// however far apart they lay; above, the row before the first of them.
    std::optional<std::string> neighbourOf(MailWindowId viewer, const std::vector<std::string>& leaving,
                                           MailNeighbour side) const;
    /// The name Mail shows for `mailbox` in its window's title: Mail's own title for one of its
    /// own mailboxes, in Mail's language, and the title of its flag in the Flag menu for a flag
    /// colour's; else the mailbox's name.
    std::string mailboxTitle(const MailboxPath& mailbox) const;
    /// The mailboxes the sidebar lists below `favorite`: below Flagged, one for each colour the
    /// messages it lists are flagged with, in the Flag menu's order; none below any other.
    std::vector<MailSidebarMailbox> mailboxesBelow(const MailFavorite& favorite) const;

    bool operator==(const MailState&) const = default;
};

class MailModel {
public:
    using Listener = std::function<void()>;

    explicit MailModel(MailState state = {});
    MailModel(const MailModel&) = delete;
    MailModel& operator=(const MailModel&) = delete;

    MailState state() const;
    /// Called after every change, outside the lock.
    void addListener(Listener listener);

    // Changes. Each runs under the lock, then tells the listeners.

    /// Any change the named ones below do not cover; `change` must not call back into the model.
    void change(const std::function<void(MailState&)>& change);
    void addMessage(MailMessage message);
    /// The message leaves every list and selection; a message window showing it closes.
    void removeMessage(const std::string& messageId);
    void select(MailWindowId viewer, std::vector<std::string> messageIds);
    void setRead(const std::string& messageId, bool read);
    void setMuted(const std::string& messageId, bool muted);
    void setFlag(const std::string& messageId, std::optional<FlagColor> flag);
    /// Shows `mailbox` in the viewer, its selection held by the sidebar row `row` when that is not
    /// the mailbox's own row.
    void showMailbox(MailWindowId viewer, MailboxPath mailbox, std::optional<MailboxPath> row = std::nullopt);
    MailWindowId openWindow(MailWindow window);
    void closeWindow(MailWindowId id);
    void bringToFront(MailWindowId id);
    void focus(MailWindowId id, MailWindowFocus focus);
    void setOverlay(MailWindowId id, std::optional<MailOverlay> overlay);
    /// The Remind Me sheet of `id` shows `date` in its fields, as the user set them.
    void setRemindMeDate(MailWindowId id, double date);
    /// The Remind Me sheet of `id` is answered and goes; with Schedule, the messages it was opened
    /// for are to come back at its date: when Remind Me moves them, they leave their mailbox for
    /// Remind Me, and a viewer selects the row below them. Nothing happens while the window shows no such
    /// sheet.
    void answerRemindMe(MailWindowId id, bool schedules);
    /// The user moves or resizes the window.
    void setFrame(MailWindowId id, MailFrame frame);
    void openMenu(std::optional<std::string> topMenu);
    /// Shows or hides the sidebar rows below the row of `mailbox`.
    void setExpanded(const MailboxPath& mailbox, bool expanded);
    void setFrontmost(bool frontmost);
    void setLanguage(std::string language);

private:
    void notify() const;

    mutable std::mutex mutex_;
    MailState state_;
    std::vector<Listener> listeners_;
};

} // namespace kestrova::sim
