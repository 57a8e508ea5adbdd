#pragma once

// The Accessibility tree the simulated Mail shows, as the readers expect it. Every element below a
// window answers "AXWindow" and "AXTopLevelUIElement" with that window, and its "AXParent" chain
// reaches the same window.
//
// clang-format off
// | element         | role / subrole              | identifier and what it answers                      |
// |-----------------|-----------------------------|-----------------------------------------------------|
// | application     | AXApplication               | AXMenuBar, AXFocusedWindow, AXFocusedUIElement,     |
// |                 |                             | AXWindows (front to back), AXFrontmost, AXTitle     |
// | menu bar        | AXMenuBar                   | one AXMenuBarItem per top menu                      |
// | top menu        | AXMenuBarItem               | "Mail.menuBar.<menu>", AXTitle; child AXMenu        |
// | menu item       | AXMenuItem                  | its identifier when Mail gives one, AXTitle,        |
// |                 |                             | AXEnabled, AXMenuItemCmdChar, -CmdModifiers,        |
// |                 |                             | -CmdGlyph, AXMenuItemMarkChar; a submenu is a child |
// |                 |                             | AXMenu                                              |
// | viewer window   | AXWindow / AXStandardWindow | AXTitle (the shown mailbox), AXMain, AXPosition and |
// |                 |                             | AXSize (every window, sheet and popover has them)   |
// |  toolbar        | AXToolbar                   | holds the search field                              |
// |  search field   | AXTextField / AXSearchField | "Mail.searchField", AXFocused, AXValue              |
// |  split group    | AXSplitGroup                | sidebar, list and reading pane side by side         |
// |  sidebar        | AXScrollArea > AXOutline    | "MailboxesOutlineView", AXRows, AXSelectedRows,     |
// |                 |                             | AXSize                                              |
// |  sidebar row    | AXRow / AXOutlineRow        | Favorites and Smart Mailboxes sections, then each   |
// |                 |                             | account with its mailboxes nested below it; below   |
// |                 |                             | Flagged a mailbox per flag colour in use;           |
// |                 |                             | AXDisclosureLevel, AXDisclosing, AXSelected,        |
// |                 |                             | AXDisclosedByRow; children AXCell (AXDescription is |
// |                 |                             | the name) and AXDisclosureTriangle                  |
// |  message list   | AXScrollArea > AXTable      | "Mail.messageList", AXRows, AXSelectedRows,         |
// |                 |                             | AXFocused; the scroll area holds an AXScrollBar,    |
// |                 |                             | its AXVerticalScrollBar, AXValue 0 at the top to 1  |
// |                 |                             | at the bottom; the scroll area's frame clips rows   |
// |  list row       | AXRow / AXTableRow          | AXIndex, AXSelected, AXPosition, AXSize, AXFrame;   |
// |                 |                             | AXCell > AXGroup with the address, subject, date    |
// |                 |                             | and "mailbox" ("Inbox – Home") labels and the       |
// |                 |                             | status stack holding the unread indicator           |
// |  reading pane   | AXGroup                     | "_MAIL_MESSAGE_CONTENT" > AXGroup "message_view" >  |
// |                 |                             | AXWebArea, not editable, per shown message          |
// | message window  | AXWindow / AXStandardWindow | the reading pane only, no list                      |
// | compose window  | AXWindow / AXStandardWindow | direct children "Mail.toField" and "Mail.ccField"   |
// |                 |                             | (tokens: AXTextAttachment), "Mail.subjectField",    |
// |                 |                             | the From pop-up "popup_from" when it has a value,   |
// |                 |                             | and the body: AXWebArea, AXEditable                 |
// | dialog          | AXWindow / AXDialog         | AXTitle, an OK button, or its alert                 |
// | alert           | in a dialog or an AXSheet   | AXStaticText texts, then an AXGroup of AXButtons;   |
// |                 | (".../alert") of its window | AXDefaultButton and AXCancelButton on its holder    |
// | sheet, popover  | AXSheet, AXPopover          | a direct child of its window, with a button         |
// | Remind Me sheet | AXSheet                     | direct children: AXDateTimeArea                     |
// |                 |                             | "Mail.datePicker.stepper" and                       |
// |                 |                             | "Mail.timePicker.stepper" (AXValue settable, the    |
// |                 |                             | date), the AXButton titled with Mail's Schedule     |
// |                 |                             | text, and Cancel; as `MailRemindMeSheet` says       |
// clang-format on

#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailModel.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrova::sim {

namespace MailTreeIdentifier {
inline constexpr std::string_view searchField = "Mail.searchField";
inline constexpr std::string_view messageList = "Mail.messageList";
inline constexpr std::string_view sidebar = "MailboxesOutlineView";
inline constexpr std::string_view addressLabel = "Mail.messageList.cell.view.addressLabel";
inline constexpr std::string_view subjectLabel = "Mail.messageList.cell.view.subjectLabel";
inline constexpr std::string_view dateLabel = "Mail.messageList.cell.view.dateLabel";
inline constexpr std::string_view mailboxLabel = "mailbox";
inline constexpr std::string_view statusStack = "Mail.messageList.cell.view.statusStack";
inline constexpr std::string_view unreadIndicator = "Mail.messageView.unread";
inline constexpr std::string_view readingPane = "_MAIL_MESSAGE_CONTENT";
inline constexpr std::string_view messageView = "message_view";
inline constexpr std::string_view subjectField = "Mail.subjectField";
inline constexpr std::string_view toField = "Mail.toField";
inline constexpr std::string_view ccField = "Mail.ccField";
inline constexpr std::string_view fromPopUp = "popup_from";
inline constexpr std::string_view remindMeDate = "Mail.datePicker.stepper";
inline constexpr std::string_view remindMeTime = "Mail.timePicker.stepper";
} // namespace MailTreeIdentifier

/// Ways the simulated Mail's layout departs from the usual one, each to break one reader's limit.
struct MailTreeQuirks {
    /// Plain groups wrapped around the message list's scroll area.
    int listWrapperDepth = 0;
    /// Plain elements placed in the window before the split group that holds the list, in groups.
    int elementsBeforeList = 0;
    /// Plain groups inside each row before its labels.
    int rowPadding = 0;
    /// The user has dragged the sidebar shut: it is there, but no wider than a line.
    bool collapsedSidebar = false;
    bool operator==(const MailTreeQuirks&) const = default;
};

/// One element to show: its key (its identity across changes), its parent's key (empty for the
/// application), its plain attributes, and the attributes whose values are other elements.
struct MailNodeSpec {
    std::string key;
    std::string parent;
    FakeAX::Attributes attributes{};
    std::map<std::string, std::string> elements{};
    std::map<std::string, std::vector<std::string>> elementLists{};
    bool operator==(const MailNodeSpec&) const = default;
};

/// Elements built, and shown, together: one list row with everything inside it, the rest of Mail's
/// windows, a layer. Each parent comes before its children; the roots of a group whose parents lie
/// in another group come after that group's own children of them.
struct MailNodeGroup {
    /// Its identity across builds.
    std::string key;
    std::vector<MailNodeSpec> specs{};
};

using MailNodeGroups = std::vector<std::shared_ptr<const MailNodeGroup>>;

/// The list rows of one build, kept for the next: a row whose message, place and selection are
/// as they were is the same group again, so that whoever shows it knows at once it is unchanged.
class MailTreeRows {
public:
    using Build = std::function<std::vector<MailNodeSpec>()>;

    /// The group of the row `key` showing `message`, from `build` unless it is as it was.
    std::shared_ptr<const MailNodeGroup> row(const std::string& key, const MailMessage& message,
                                             std::size_t index, const MailFrame& frame, bool selected,
                                             const Build& build);
    /// Forgets the rows that no build asked for since the last call.
    void forgetUnused();

private:
    struct Row {
        MailMessage message;
        std::size_t index = 0;
        MailFrame frame;
        bool selected = false;
        std::shared_ptr<const MailNodeGroup> group;
        bool used = true;
    };
    std::unordered_map<std::string, Row> rows_;
};

/// Where a viewer's message list stands: the scroll area that clips it, and the rows inside.
struct MailListGeometry {
    static constexpr double rowHeight = 48;
    /// The part of the list the scroll area shows.
    MailFrame visible;
    std::size_t rowCount = 0;
    /// How far the list is scrolled, within what its rows allow.
    double scrolledBy = 0;

    MailListGeometry(const MailWindow& window, const MailViewer& viewer, std::size_t rowCount);
    MailFrame row(std::size_t index) const;
    /// The list itself: as wide as the scroll area and as tall as all its rows.
    MailFrame content() const;
    double scrollLimit() const;
    /// The scroll bar's value: 0 at the top, 1 at the bottom.
    double scrollValue() const;
    /// How far the list must be scrolled for the whole row to show, moving as little as possible.
    double scrolledTo(std::size_t index) const;
};

namespace MailTree {

/// The application element's key.
inline constexpr std::string_view applicationKey = "app";

/// The elements of every window, and the application's window and focus attributes (as an entry
/// for `applicationKey`): first everything but the list rows, then a group for each row, taken
/// from `rows` when it is as it was.
MailNodeGroups windows(const MailState& state, const MailTreeQuirks& quirks, MailTreeRows& rows);

/// The value of a Remind Me field showing `secondsSince1970`: a date.
platform::AXValue remindMeFieldValue(double secondsSince1970);
/// The date a value written to a Remind Me field stands for, in seconds since 1970.
std::optional<double> remindMeDate(const platform::AXValue& value);

/// The key of the element of `window`.
std::string windowKey(MailWindowId window);
/// The part of a sidebar row's key that names the mailbox at `path`.
std::string pathKey(const MailboxPath& path);

/// The key of an alert's button, in the dialog or sheet of `holder`.
std::string alertButtonKey(const std::string& holder, std::size_t index);

/// Scrolls the list of the viewer `window` just far enough for the row of `messageId` to show.
void scrollRowIntoView(MailState& state, MailWindowId window, const std::string& messageId);

} // namespace MailTree

} // namespace kestrova::sim
