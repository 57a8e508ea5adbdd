/*
 * Turns a MailState into the accessibility elements of Mail's windows, as flat lists of specs
 * linked by string keys. Builder walks the windows from the front, and its `add` appends to the
 * list `out_` points at: the windows' own, or that of one message row. Row groups come from
 * MailTreeRows, which outlives a build and hands back the group of an unchanged row.
 * MailListGeometry places the list and its rows, for the tree and for scrolling alike. Keys are
 * composed in several places, so a changed suffix has to change wherever it is looked up.
 */
#include "sim/mail/MailTree.hpp"

#include "core/support/RawValues.hpp"
#include "sim/mail/MailStringCatalog.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace kestrova::sim {

namespace {

using MailTree::remindMeFieldValue;
using platform::AXPoint;
using platform::AXRect;
using platform::AXSize;
using platform::AXValue;
namespace id = MailTreeIdentifier;

// These sizes place the message list of a viewer that has no `listArea` of its own.
constexpr double toolbarHeight = 52;
// The sidebar outline states its 220 as a literal in `addSidebar`, so the two have to change
// together.
constexpr double sidebarWidth = 220;
/// The list's width beside a reading pane.
constexpr double listWidth = 420;

// Uses UTC, so the text does not depend on the machine's time zone. Fractions of a second are cut
// off: 86400.5 gives "1970-01-02". The tm fields count years from 1900 and months from 0, hence
// the additions.
std::string dateText(double date) {
    const std::time_t seconds = static_cast<std::time_t>(date);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

AXRect rect(const MailFrame& frame) {
    return {{frame.x, frame.y}, {frame.width, frame.height}};
}

AXPoint position(const MailFrame& frame) {
    return {frame.x, frame.y};
}

AXSize size(const MailFrame& frame) {
    return {frame.width, frame.height};
}

/// Builds the element list of one state; each element added below a window answers that window.
class Builder {
public:
    // Keeps references, so the state, the quirks and the row cache have to outlive the builder.
    Builder(const MailState& state, const MailTreeQuirks& quirks, MailTreeRows& rows)
        : state_(state), quirks_(quirks), rows_(rows) {}

    // Builds the windows first, because the application element names their keys, and then puts
    // the application in front of them. The result starts with the "windows" group, followed by
    // one group per message row. The members are moved out, so a builder serves for one build.
    MailNodeGroups build() {
        std::vector<std::string> windowKeys;
        for (const MailWindow& window : state_.windows) {
            windowKeys.push_back(addWindow(window));
        }
        // Made without `add`, since the application has no parent and lies in no window.
        MailNodeSpec application{std::string(MailTree::applicationKey), {}};
        application.attributes = {
            {"AXRole", "AXApplication"}, {"AXTitle", "Mail"}, {"AXFrontmost", state_.frontmost}};
        application.elementLists["AXWindows"] = windowKeys;
        application.elements["AXMenuBar"] = "menubar";
        // Without windows the focused and main window entries are left out altogether, not set to
        // something empty.
        if (!windowKeys.empty()) {
            application.elements["AXFocusedWindow"] = focusedWindow(windowKeys.front());
            application.elements["AXMainWindow"] = windowKeys.front();
        }
        if (const auto focused = focusedElement()) {
            application.elements["AXFocusedUIElement"] = *focused;
        }
        nodes_.insert(nodes_.begin(), std::move(application));
        // Has to wait until the lists of all windows were added. Run earlier, it would drop the
        // kept rows of windows still to come.
        rows_.forgetUnused();
        groups_.insert(groups_.begin(),
                       std::make_shared<const MailNodeGroup>(MailNodeGroup{"windows", std::move(nodes_)}));
        return std::move(groups_);
    }

private:
    // Answers the front window, or its Remind Me sheet if the state says the sheet counts as the
    // focused window. The caller makes sure there is a window, and "/overlay" is the key
    // `addOverlay` gives the sheet.
    std::string focusedWindow(const std::string& frontKey) const {
        const bool sheetFocused =
            state_.remindMeSheet.focusedWindow && state_.windows.front().overlay == MailOverlay::remindMe;
        return sheetFocused ? frontKey + "/overlay" : frontKey;
    }

    // The returned reference points into a vector that the next `add` may reallocate, so it has to
    // be used before then. Code that needs an element later finds it again with `indexOf`.
    MailNodeSpec& add(std::string key, const std::string& parent, FakeAX::Attributes attributes) {
        MailNodeSpec spec{std::move(key), parent, std::move(attributes)};
        // Empty while a window's own element is added, so a window does not name itself as the
        // window it lies in.
        if (!window_.empty()) {
            spec.elements["AXWindow"] = window_;
            spec.elements["AXTopLevelUIElement"] = window_;
        }
        out_->push_back(std::move(spec));
        return out_->back();
    }

    // Adds the window, its content and what hangs on it, and returns the key for the application's
    // window list. The overlay and the alert sheet have different keys, so a window may show both.
    std::string addWindow(const MailWindow& window) {
        const std::string key = MailTree::windowKey(window.id);
        window_.clear();
        const bool isDialog = std::holds_alternative<MailDialog>(window.content);
        add(key, std::string(MailTree::applicationKey),
            {{"AXRole", "AXWindow"},
             {"AXSubrole", isDialog ? "AXDialog" : "AXStandardWindow"},
             {"AXTitle", windowTitle(window)},
             {"AXMain", state_.windows.front().id == window.id},
             {"AXPosition", position(window.shownFrame())},
             {"AXSize", size(window.shownFrame())}});
        // From here on `add` links new elements to this window, including those of its message
        // rows.
        window_ = key;
        // Picks the `addContent` overload by the type of the content, so a new content type does
        // not compile until it has one.
        std::visit([&](const auto& content) { addContent(key, window, content); }, window.content);
        if (window.overlay) {
            addOverlay(key, *window.overlay, window.overlayFrame(), window.remindMeDate);
        }
        if (window.alertSheet) {
            const std::string sheet = key + "/alert";
            add(sheet, key,
                {{"AXRole", "AXSheet"},
                 {"AXPosition", position(window.overlayFrame())},
                 {"AXSize", size(window.overlayFrame())}});
            addAlert(sheet, *window.alertSheet);
        }
        window_.clear();
        return key;
    }

    // A viewer is titled by its mailbox, a message window by subject and mailbox, such as "Invoice
    // — Inbox". A message the state does not hold gives an empty title.
    std::string windowTitle(const MailWindow& window) const {
        if (const auto* viewer = std::get_if<MailViewer>(&window.content)) {
            return viewer->shownMailbox.empty() ? "Mail" : state_.mailboxTitle(viewer->shownMailbox);
        }
        if (const auto* shown = std::get_if<MailMessageView>(&window.content)) {
            const MailMessage* message = state_.message(shown->messageId);
            if (!message) {
                return "";
            }
            return message->mailbox.empty() ? message->subject
                                            : message->subject + " \u2014 " + message->mailbox.back();
        }
        if (const auto* compose = std::get_if<MailCompose>(&window.content)) {
            // Tested before the subject, so a pending title stays empty even when a subject is
            // already there.
            if (compose->titlePending) {
                return "";
            }
            return compose->subject.empty() ? "New Message" : compose->subject;
        }
        // What remains has to be a dialog. A further content type needs a branch above, or
        // std::get throws here.
        return std::get<MailDialog>(window.content).title;
    }

    void addContent(const std::string& key, const MailWindow& window, const MailViewer& viewer) {
        const std::string toolbar = key + "/toolbar";
        add(toolbar, key, {{"AXRole", "AXToolbar"}});
        const bool searchFocused = window.focus == MailWindowFocus::searchField;
        add(key + "/search", toolbar,
            {{"AXRole", "AXTextField"},
             {"AXSubrole", "AXSearchField"},
             {"AXIdentifier", std::string(id::searchField)},
             {"AXValue", viewer.searchText},
             {"AXFocused", searchFocused}});
        // In groups of a hundred, so that no element has more children than a reader takes.
        constexpr int groupSize = 100;
        // With 250 elements asked for, this adds fillers0 and fillers1 with 100 children each and
        // fillers2 with 50. Zero adds no group.
        for (int first = 0; first < quirks_.elementsBeforeList; first += groupSize) {
            const std::string group = fmt::format("{}/fillers{}", key, first / groupSize);
            add(group, key, {{"AXRole", "AXGroup"}});
            for (int index = first; index < std::min(first + groupSize, quirks_.elementsBeforeList);
                 ++index) {
                add(fmt::format("{}/{}", group, index), group, {{"AXRole", "AXGroup"}});
            }
        }
        const std::string split = key + "/split";
        add(split, key, {{"AXRole", "AXSplitGroup"}});
        if (viewer.sidebarShown) {
            addSidebar(key, split, viewer);
        }
        // The wrappers nest as parents but not in their keys. With a depth of 2 the list's scroll
        // area lies in "w1/wrap1", which lies in "w1/wrap0", while the list keeps the key
        // "w1/list" at any depth.
        std::string listParent = split;
        for (int level = 0; level < quirks_.listWrapperDepth; ++level) {
            const std::string wrapper = fmt::format("{}/wrap{}", key, level);
            add(wrapper, listParent, {{"AXRole", "AXGroup"}});
            listParent = wrapper;
        }
        addList(key, listParent, window, viewer);
        // The pane's elements exist for exactly one selected message. `messageWebArea` tests the
        // same condition before it names one of them, so the two have to change together.
        if (viewer.readingPane && viewer.selection.size() == 1) {
            addPane(key, split, state_.paneMessages(viewer), focusedPaneMessage(viewer),
                    window.focus == MailWindowFocus::message);
        }
    }

    // The pane hangs directly on the window here, but its key is composed as in a viewer, which
    // lets `messageWebArea` name its web area in the same way.
    void addContent(const std::string& key, const MailWindow& window, const MailMessageView& shown) {
        addPane(key, key, {shown.messageId}, shown.messageId, window.focus == MailWindowFocus::message);
    }

    void addContent(const std::string& key, const MailWindow& window, const MailCompose& compose) {
        addAddressField(key + "/to", key, id::toField, compose.to, compose.toText,
                        window.focus == MailWindowFocus::toField);
        addAddressField(key + "/cc", key, id::ccField, compose.cc, compose.ccText,
                        window.focus == MailWindowFocus::ccField);
        add(key + "/subject", key,
            {{"AXRole", "AXTextField"},
             {"AXIdentifier", std::string(id::subjectField)},
             {"AXValue", compose.subject},
             {"AXFocused", window.focus == MailWindowFocus::subjectField}});
        // The From pop-up is left out entirely when there is no sender to show.
        if (!compose.from.empty()) {
            add(key + "/from", key,
                {{"AXRole", "AXPopUpButton"},
                 {"AXIdentifier", std::string(id::fromPopUp)},
                 {"AXValue", compose.from}});
        }
        add(key + "/body", key,
            {{"AXRole", "AXWebArea"},
             {"AXEditable", true},
             {"AXValue", compose.body},
             {"AXFocused", window.focus == MailWindowFocus::body}});
    }

    void addContent(const std::string& key, const MailWindow&, const MailDialog& dialog) {
        // A dialog with an alert gets the alert's texts and buttons directly in its window; one
        // without gets a single OK button.
        if (dialog.alert) {
            addAlert(key, *dialog.alert);
        } else {
            add(key + "/ok", key, {{"AXRole", "AXButton"}, {"AXTitle", "OK"}});
        }
    }

    /// An alert's texts and buttons inside `key`, which names its default and cancel buttons.
    void addAlert(const std::string& key, const MailAlert& alert) {
        for (std::size_t index = 0; index < alert.texts.size(); ++index) {
            add(fmt::format("{}/text{}", key, index), key,
                {{"AXRole", "AXStaticText"}, {"AXValue", alert.texts[index]}});
        }
        const std::string buttons = key + "/buttons";
        add(buttons, key, {{"AXRole", "AXGroup"}});
        for (std::size_t index = 0; index < alert.buttons.size(); ++index) {
            add(MailTree::alertButtonKey(key, index), buttons,
                {{"AXRole", "AXButton"}, {"AXTitle", alert.buttons[index]}});
        }
        // Looked up after the adds above, since a reference taken before them might no longer be
        // valid. `key` has to be in `nodes_` already: it is the dialog's window or the alert
        // sheet.
        MailNodeSpec& spec = nodes_[indexOf(key)];
        // The alert gives a position in its button list. With 1 and the holder "w3/alert" the
        // default button is "w3/alert/buttons/1".
        if (alert.defaultButton) {
            spec.elements["AXDefaultButton"] = MailTree::alertButtonKey(key, *alert.defaultButton);
        }
        if (alert.cancelButton) {
            spec.elements["AXCancelButton"] = MailTree::alertButtonKey(key, *alert.cancelButton);
        }
    }

    // The field's value is just the text being typed. Addresses already accepted are children of
    // the field, "token0" onwards, in the order of the message's list.
    void addAddressField(const std::string& key, const std::string& parent, std::string_view identifier,
                         const std::vector<std::string>& tokens, const std::string& typed, bool focused) {
        add(key, parent,
            {{"AXRole", "AXTextField"},
             {"AXIdentifier", std::string(identifier)},
             {"AXValue", typed},
             {"AXFocused", focused}});
        for (std::size_t index = 0; index < tokens.size(); ++index) {
            add(fmt::format("{}/token{}", key, index), key,
                {{"AXRole", "AXStaticText"}, {"AXSubrole", "AXTextAttachment"}, {"AXValue", tokens[index]}});
        }
    }

    // Adds the sheet or popover with a Cancel button, which comes last, after the Remind Me fields
    // if there are any.
    void addOverlay(const std::string& key, MailOverlay overlay, const MailFrame& frame,
                    double remindMeDate) {
        const std::string sheet = key + "/overlay";
        add(sheet, key,
            {{"AXRole", overlay == MailOverlay::popover ? "AXPopover" : "AXSheet"},
             {"AXPosition", position(frame)},
             {"AXSize", size(frame)}});
        if (overlay == MailOverlay::remindMe) {
            addRemindMeParts(sheet, remindMeDate);
        }
        add(sheet + "/cancel", sheet, {{"AXRole", "AXButton"}, {"AXTitle", "Cancel"}});
    }

    void addRemindMeParts(const std::string& sheet, double remindMeDate) {
        const MailRemindMeSheet& quirks = state_.remindMeSheet;
        // Both fields carry the same full date; the time field does not get a value of its own
        // kind.
        for (const auto& [field, identifier] :
             {std::pair{"/date", id::remindMeDate}, {"/time", id::remindMeTime}}) {
            FakeAX::Attributes attributes{{"AXRole", "AXDateTimeArea"},
                                          {"AXIdentifier", std::string(identifier)}};
            // Any other setting leaves AXValue out of the element, which is not the same as an
            // empty value.
            if (quirks.value == MailRemindMeSheet::Value::date) {
                attributes["AXValue"] = remindMeFieldValue(remindMeDate);
            } else if (quirks.value == MailRemindMeSheet::Value::text) {
                attributes["AXValue"] = dateText(remindMeDate);
            }
            add(sheet + field, sheet, std::move(attributes));
        }
        // Three outcomes: no button, a button that is enabled, or one that is there but disabled.
        if (quirks.schedule != MailRemindMeSheet::Schedule::missing) {
            add(sheet + "/schedule", sheet,
                {{"AXRole", "AXButton"},
                 {"AXTitle", MailStringCatalog::text(MailString::schedule, state_.language)},
                 {"AXEnabled", quirks.schedule == MailRemindMeSheet::Schedule::enabled}});
        }
    }

    // Adds the outline and its rows in the order favourites, smart mailboxes, accounts. The rows
    // gather their keys in two members along the way, and the outline receives them at the end.
    void addSidebar(const std::string& key, const std::string& split, const MailViewer& viewer) {
        const std::string scroll = key + "/sidebarScroll";
        add(scroll, split, {{"AXRole", "AXScrollArea"}});
        const std::string outline = key + "/sidebar";
        // A collapsed sidebar keeps its elements and has a width of 0, whereas a hidden one is not
        // built at all.
        add(outline, scroll,
            {{"AXRole", "AXOutline"},
             {"AXIdentifier", std::string(id::sidebar)},
             {"AXSize", quirks_.collapsedSidebar ? AXSize{0, 700} : AXSize{220, 700}},
             {"AXFocused", false}});
        // These lists are shared by the viewers of one build; without clearing them a second
        // viewer's outline would list the first one's rows.
        sidebarRows_.clear();
        selectedSidebarRows_.clear();
        // One row holds the selection: a favourite or smart mailbox chosen there, else the
        // mailbox's own row.
        addSection(key, outline, MailString::favoritesSection, favoriteMailboxes(),
                   viewer.chosenRow.value_or(chosenFavorite(viewer)));
        // A smart mailbox is selected through `chosenRow` alone. The empty path stands for no
        // selection, as the path of a row has at least one name.
        addSection(key, outline, MailString::smartMailboxesSection, smartMailboxes(),
                   viewer.chosenRow.value_or(MailboxPath{}));
        // A chosen row takes the selection away from the accounts, so that the same mailbox is not
        // selected in two places.
        const MailboxPath accountSelection = viewer.chosenRow ? MailboxPath{} : viewer.sidebarSelection();
        // An account's row is the one-name path of the account, with its mailboxes one level
        // below.
        for (const MailAccount& account : state_.accounts) {
            addSidebarRow(key, outline, {account.name}, account.mailboxes, 0, "", accountSelection);
        }
        nodes_[indexOf(outline)].elementLists["AXRows"] = sidebarRows_;
        nodes_[indexOf(outline)].elementLists["AXSelectedRows"] = selectedSidebarRows_;
    }

    // Turns favourites into the same tree type accounts use, so that one method can add both. The
    // mailboxes below a favourite go one level deep.
    std::vector<MailMailbox> favoriteMailboxes() const {
        std::vector<MailMailbox> favorites;
        for (const MailFavorite& favorite : state_.favorites) {
            MailMailbox row{favorite.title(state_.language)};
            for (const MailSidebarMailbox& below : mailboxesBelow(favorite)) {
                row.children.push_back({below.title});
            }
            favorites.push_back(std::move(row));
        }
        return favorites;
    }

    /// The favourite row the viewer's sidebar selection stands on, or the row below one, if any. An
    /// account's mailbox keeps its selection on the account's own row, so only Mail's own
    /// mailboxes select here.
    MailboxPath chosenFavorite(const MailViewer& viewer) const {
        // The path found here is compared with the rows' own paths in `addSidebarRow`.
        // `sidebarPath` therefore has to give the same names as the section and favourite rows, in
        // the same language, or no row is marked.
        const MailboxPath& selection = viewer.sidebarSelection();
        for (const MailFavorite& favorite : state_.favorites) {
            if (!favorite.own) {
                continue;
            }
            MailboxPath row = favorite.sidebarPath(state_.language);
            if (favorite.mailbox == selection) {
                return row;
            }
            for (const MailSidebarMailbox& below : mailboxesBelow(favorite)) {
                if (below.mailbox == selection) {
                    row.push_back(below.title);
                    return row;
                }
            }
        }
        return {};
    }

    /// Read once a build: it looks through every message.
    const std::vector<MailSidebarMailbox>& mailboxesBelow(const MailFavorite& favorite) const {
        // Keyed by the favourite's address inside the state, which holds as long as the state is
        // not changed during the build. References into a std::map stay valid when entries are
        // added, so earlier answers can still be used.
        auto found = below_.find(&favorite);
        if (found == below_.end()) {
            found = below_.emplace(&favorite, state_.mailboxesBelow(favorite)).first;
        }
        return found->second;
    }

    std::vector<MailMailbox> smartMailboxes() const {
        std::vector<MailMailbox> smart;
        for (const std::string& name : state_.smartMailboxes) {
            smart.push_back({name});
        }
        return smart;
    }

    /// A section heading with its mailboxes below; a section without mailboxes is not shown.
    void addSection(const std::string& key, const std::string& outline, MailString title,
                    const std::vector<MailMailbox>& mailboxes, const MailboxPath& shown) {
        if (!mailboxes.empty()) {
            // Section paths start with a name no account can have, so their rows keep keys apart.
            addSidebarRow(key, outline, {"\n" + std::string(rawValue(title))}, mailboxes, 0, "", shown,
                          MailStringCatalog::text(title, state_.language));
        }
    }

    // Adds a row and then, if it is open, the rows below it, which gives the order from top to
    // bottom that AXRows needs. For the path Home, Inbox in window 1 the key is
    // "w1/side/Home/Inbox", at level 1.
    void addSidebarRow(const std::string& key, const std::string& outline, const MailboxPath& path,
                       const std::vector<MailMailbox>& children, int level, const std::string& parentRow,
                       const MailboxPath& shown, std::optional<std::string> title = std::nullopt) {
        // A section passes a title because its path holds an internal name; other rows show the
        // last name of their path.
        const std::string name = title.value_or(path.back());
        const std::string row = key + "/side" + MailTree::pathKey(path);
        const bool selected = path == shown;
        // Open unless listed as collapsed. A row without children counts as not open and gets no
        // disclosure triangle.
        const bool expanded = !children.empty() && std::ranges::find(state_.collapsedMailboxes, path) ==
                                                       state_.collapsedMailboxes.end();
        MailNodeSpec& spec = add(row, outline,
                                 {{"AXRole", "AXRow"},
                                  {"AXSubrole", "AXOutlineRow"},
                                  {"AXDisclosureLevel", level},
                                  {"AXDisclosing", expanded},
                                  {"AXSelected", selected}});
        // Set before the next `add`, which may make `spec` invalid.
        if (!parentRow.empty()) {
            spec.elements["AXDisclosedByRow"] = parentRow;
        }
        add(row + "/cell", row, {{"AXRole", "AXCell"}, {"AXDescription", name}});
        add(row + "/cell/name", row + "/cell", {{"AXRole", "AXStaticText"}, {"AXValue", name}});
        if (!children.empty()) {
            add(row + "/triangle", row, {{"AXRole", "AXDisclosureTriangle"}, {"AXValue", expanded ? 1 : 0}});
        }
        sidebarRows_.push_back(row);
        if (selected) {
            selectedSidebarRows_.push_back(row);
        }
        // Rows below a closed one are not built, so a selected mailbox hidden there leaves the
        // outline without a selected row.
        if (!expanded) {
            return;
        }
        for (const MailMailbox& child : children) {
            MailboxPath childPath = path;
            childPath.push_back(child.name);
            addSidebarRow(key, outline, childPath, child.children, level + 1, row, shown);
        }
    }

    // Adds the scroll area, the list and its scroll bar to the windows' group, while each message
    // row becomes a group of its own. Rows scrolled out of sight are included.
    void addList(const std::string& key, const std::string& parent, const MailWindow& window,
                 const MailViewer& viewer) {
        const auto shown = state_.rowsOf(viewer);
        const MailListGeometry geometry(window, viewer, shown.size());
        const std::string scroll = key + "/listScroll";
        add(scroll, parent,
            {{"AXRole", "AXScrollArea"},
             {"AXPosition", position(geometry.visible)},
             {"AXSize", size(geometry.visible)}});
        const std::string list = key + "/list";
        // With a stale search field the list says it has focus, while `focusedElement` still names
        // the search field; the two deliberately answer differently for that setting.
        const bool listFocused =
            window.focus == MailWindowFocus::messageList || window.focus == MailWindowFocus::staleSearchField;
        // The list has the frame of its whole content, which is taller than the scroll area when
        // it scrolls and begins above it once scrolled down.
        add(list, scroll,
            {{"AXRole", "AXTable"},
             {"AXIdentifier", std::string(id::messageList)},
             {"AXFocused", listFocused},
             {"AXPosition", position(geometry.content())},
             {"AXSize", size(geometry.content())}});
        std::vector<std::string> rows;
        std::vector<std::string> selected;
        for (std::size_t index = 0; index < shown.size(); ++index) {
            const MailMessage& message = *shown[index];
            const std::string row = key + "/row/" + message.messageId;
            const bool isSelected =
                std::ranges::find(viewer.selection, message.messageId) != viewer.selection.end();
            const MailFrame frame = geometry.row(index);
            // The lambda runs only when the cache has no matching row. It captures locals by
            // reference, so `row` must call it before returning and not keep it.
            groups_.push_back(rows_.row(row, message, index, frame, isSelected, [&] {
                std::vector<MailNodeSpec> specs;
                // Sends the row's elements into a list of their own. It has to be set back before
                // the lambda returns, since `specs` is gone afterwards and later adds would write
                // to it.
                out_ = &specs;
                addRow(row, list, message, index, frame, isSelected);
                out_ = &nodes_;
                return specs;
            }));
            rows.push_back(row);
            if (isSelected) {
                selected.push_back(row);
            }
        }
        add(scroll + "/scrollBar", scroll,
            {{"AXRole", "AXScrollBar"},
             {"AXOrientation", "AXVerticalOrientation"},
             {"AXValue", geometry.scrollValue()}});
        // These links are set last because the scroll bar and the row keys are known only now.
        nodes_[indexOf(scroll)].elements["AXVerticalScrollBar"] = scroll + "/scrollBar";
        nodes_[indexOf(list)].elementLists["AXRows"] = rows;
        nodes_[indexOf(list)].elementLists["AXSelectedRows"] = selected;
    }

    // What this reads beyond the message, index, frame and selection is not compared by the cache,
    // so a change to it does not rebuild a kept row.
    void addRow(const std::string& row, const std::string& list, const MailMessage& message,
                std::size_t index, const MailFrame& frame, bool selected) {
        add(row, list,
            {{"AXRole", "AXRow"},
             {"AXSubrole", "AXTableRow"},
             {"AXIndex", static_cast<std::int64_t>(index)},
             {"AXSelected", selected},
             {"AXPosition", position(frame)},
             {"AXSize", size(frame)},
             {"AXFrame", rect(frame)}});
        add(row + "/cell", row, {{"AXRole", "AXCell"}});
        // The padding comes before the view among the cell's children, so a reader has to pass it
        // to reach the labels.
        for (int level = 0; level < quirks_.rowPadding; ++level) {
            add(fmt::format("{}/pad{}", row, level), row + "/cell", {{"AXRole", "AXGroup"}});
        }
        const std::string view = row + "/view";
        add(view, row + "/cell", {{"AXRole", "AXGroup"}});
        addLabel(view + "/address", view, id::addressLabel, message.sender);
        addLabel(view + "/subject", view, id::subjectLabel, message.subject);
        addLabel(view + "/date", view, id::dateLabel, dateText(message.date));
        addLabel(view + "/mailbox", view, id::mailboxLabel, mailboxLabel(message.mailbox));
        const std::string status = view + "/status";
        add(status, view, {{"AXRole", "AXGroup"}, {"AXIdentifier", std::string(id::statusStack)}});
        // A read message has no unread image at all, not a hidden one.
        if (!message.read) {
            add(status + "/unread", status,
                {{"AXRole", "AXImage"}, {"AXIdentifier", std::string(id::unreadIndicator)}});
        }
    }

    /// The mailbox and its account, as the list names them: "Inbox – Home".
    static std::string mailboxLabel(const MailboxPath& mailbox) {
        // Takes the last and the first name of the path, so Home, Work, Bills becomes "Bills –
        // Home". A path with fewer than two names gives an empty label.
        return mailbox.size() < 2 ? std::string() : mailbox.back() + " – " + mailbox.front();
    }

    void addLabel(const std::string& key, const std::string& parent, std::string_view identifier,
                  const std::string& value) {
        add(key, parent,
            {{"AXRole", "AXStaticText"}, {"AXIdentifier", std::string(identifier)}, {"AXValue", value}});
    }

    /// The pane's message whose web area holds focus when focus is in the message.
    std::string focusedPaneMessage(const MailViewer& viewer) const {
        const std::vector<std::string> shown = state_.paneMessages(viewer);
        // A remembered focus counts only while its message is still in the pane; otherwise the
        // selected message has it. The selection must not be empty, which callers ensure by
        // testing for exactly one message.
        if (viewer.paneFocus && std::ranges::find(shown, *viewer.paneFocus) != shown.end()) {
            return *viewer.paneFocus;
        }
        return viewer.selection.front();
    }

    /// One message view per message; focus in the message is in the `focusedMessage` one's web area.
    void addPane(const std::string& key, const std::string& parent,
                 const std::vector<std::string>& messageIds, const std::string& focusedMessage,
                 bool focused) {
        const std::string pane = key + "/pane";
        add(pane, parent, {{"AXRole", "AXGroup"}, {"AXIdentifier", std::string(id::readingPane)}});
        for (const std::string& messageId : messageIds) {
            const std::string view = pane + "/" + messageId;
            add(view, pane, {{"AXRole", "AXGroup"}, {"AXIdentifier", std::string(id::messageView)}});
            // A message the state no longer holds still gets its view and web area, with an empty
            // description.
            const MailMessage* message = state_.message(messageId);
            add(view + "/web", view,
                {{"AXRole", "AXWebArea"},
                 {"AXEditable", false},
                 {"AXFocused", focused && messageId == focusedMessage},
                 {"AXDescription", message ? message->subject : ""}});
        }
    }

    // A linear search of the windows' own elements. Elements of message rows are not in that list,
    // and a missing key gives the list's size, which callers would use as an index unchecked, so
    // the key has to be there.
    std::size_t indexOf(const std::string& key) const {
        const auto found = std::ranges::find(nodes_, key, &MailNodeSpec::key);
        return static_cast<std::size_t>(found - nodes_.begin());
    }

    /// The element holding keyboard focus, by key.
    std::optional<std::string> focusedElement() const {
        // The order of the tests matters: an application in the background has no focus, and an
        // open menu takes it from the windows.
        if (!state_.frontmost) {
            return std::nullopt;
        }
        if (state_.openMenu) {
            return "menubar/" + *state_.openMenu + "/menu";
        }
        if (state_.windows.empty()) {
            return std::nullopt;
        }
        const MailWindow* window = &state_.windows.front();
        // Focus may lie in a window behind the front one. If that window is no longer there, the
        // front window is used.
        if (state_.focusedElementWindow) {
            if (const MailWindow* behind = state_.window(*state_.focusedElementWindow)) {
                window = behind;
            }
        }
        const std::string key = MailTree::windowKey(window->id);
        if (std::holds_alternative<MailDialog>(window->content)) {
            return key + "/ok";
        }
        switch (window->focus) {
        case MailWindowFocus::messageList:
            return key + "/list";
        case MailWindowFocus::sidebar:
            return selectedSidebarRow(key, *window);
        case MailWindowFocus::message:
            return messageWebArea(key, *window);
        case MailWindowFocus::searchField:
        case MailWindowFocus::staleSearchField:
            return key + "/search";
        case MailWindowFocus::subjectField:
            return key + "/subject";
        case MailWindowFocus::toField:
            return key + "/to";
        case MailWindowFocus::ccField:
            return key + "/cc";
        case MailWindowFocus::body:
            return key + "/body";
        }
        return std::nullopt;
    }

    std::optional<std::string> selectedSidebarRow(const std::string& key, const MailWindow& window) const {
        const auto* viewer = std::get_if<MailViewer>(&window.content);
        // A hidden sidebar has no rows, so there is nothing to name.
        if (!viewer || !viewer->sidebarShown) {
            return std::nullopt;
        }
        return key + "/side" + MailTree::pathKey(viewer->chosenRow.value_or(viewer->sidebarSelection()));
    }

    // The keys are composed as in `addPane`: "w1/pane/", the message's identifier, then "/web". A
    // viewer that shows no pane answers nothing.
    std::optional<std::string> messageWebArea(const std::string& key, const MailWindow& window) const {
        if (const auto* shown = std::get_if<MailMessageView>(&window.content)) {
            return key + "/pane/" + shown->messageId + "/web";
        }
        const auto* viewer = std::get_if<MailViewer>(&window.content);
        if (!viewer || !viewer->readingPane || viewer->selection.size() != 1) {
            return std::nullopt;
        }
        return key + "/pane/" + focusedPaneMessage(*viewer) + "/web";
    }

    const MailState& state_;
    const MailTreeQuirks& quirks_;
    MailTreeRows& rows_;
    std::vector<MailNodeSpec> nodes_;
    /// Where `add` puts elements: the windows' own, or a row's while it is built.
    std::vector<MailNodeSpec>* out_ = &nodes_;
    /// The rows' groups, in list order.
    MailNodeGroups groups_;
    // Mutable because it is filled from const methods; it keeps answers and does not change the
    // result.
    mutable std::map<const MailFavorite*, std::vector<MailSidebarMailbox>> below_;
    // The key of the window being built, empty between windows.
    std::string window_;
    std::vector<std::string> sidebarRows_;
    std::vector<std::string> selectedSidebarRows_;
};

} // namespace

// Returns the kept group if nothing compared here has changed, so unchanged rows keep the very
// same pointer from build to build. Otherwise it builds the group anew and replaces the entry. A
// row that merely moves up because one above it went away has a new index and frame and is
// rebuilt.
std::shared_ptr<const MailNodeGroup> MailTreeRows::row(const std::string& key, const MailMessage& message,
                                                       std::size_t index, const MailFrame& frame,
                                                       bool selected, const Build& build) {
    const auto found = rows_.find(key);
    if (found != rows_.end()) {
        Row& kept = found->second;
        kept.used = true;
        if (kept.index == index && kept.selected == selected && kept.frame == frame &&
            kept.message == message) {
            return kept.group;
        }
    }
    auto group = std::make_shared<const MailNodeGroup>(MailNodeGroup{key, build()});
    // This replaces the whole entry, including the mark set above. The new one starts with the
    // value Row gives `used`, which decides whether it outlasts the coming `forgetUnused`.
    rows_.insert_or_assign(key, Row{message, index, frame, selected, group});
    return group;
}

void MailTreeRows::forgetUnused() {
    // Erases first and resets the marks afterwards; the other way round every row would be
    // dropped. The reset makes a row prove itself again in the next build.
    std::erase_if(rows_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [key, row] : rows_) {
        row.used = false;
    }
}

// Sets the count and the visible area before the scroll offset, because `scrollLimit` needs both.
// A window at 100, 50 sized 1000 by 700, with a sidebar and no reading pane, gets a list at 320,
// 102 sized 780 by 648.
MailListGeometry::MailListGeometry(const MailWindow& window, const MailViewer& viewer, std::size_t rowCount)
    : rowCount(rowCount) {
    const MailFrame frame = window.shownFrame();
    if (viewer.listArea) {
        // The given area is relative to the window, so the window's origin is added.
        visible = {frame.x + viewer.listArea->x, frame.y + viewer.listArea->y, viewer.listArea->width,
                   viewer.listArea->height};
    } else {
        const double left = viewer.sidebarShown ? sidebarWidth : 0;
        const double width = viewer.readingPane ? listWidth : std::max(0.0, frame.width - left);
        visible = {frame.x + left, frame.y + toolbarHeight, width,
                   std::max(0.0, frame.height - toolbarHeight)};
    }
    // The viewer's stored offset may lie past the end after rows went away, so a clamped copy is
    // used here; the viewer's own value stays as it is.
    scrolledBy = std::clamp(viewer.scrolledBy, 0.0, scrollLimit());
}

// Row 0 starts at the top of the scrolled content, so rows above the visible area have a smaller y
// than it does. The index is not checked against the count.
MailFrame MailListGeometry::row(std::size_t index) const {
    return {visible.x, visible.y - scrolledBy + rowHeight * static_cast<double>(index), visible.width,
            rowHeight};
}

MailFrame MailListGeometry::content() const {
    return {visible.x, visible.y - scrolledBy, visible.width, rowHeight * static_cast<double>(rowCount)};
}

double MailListGeometry::scrollLimit() const {
    // Zero when the rows fit, which keeps the clamp's upper bound from falling below its lower
    // one.
    return std::max(0.0, rowHeight * static_cast<double>(rowCount) - visible.height);
}

double MailListGeometry::scrollValue() const {
    // From 0 at the top to 1 at the end. The test avoids dividing by zero when there is nothing to
    // scroll.
    return scrollLimit() > 0 ? scrolledBy / scrollLimit() : 0;
}

// The smallest move that shows the row. Taking rows 60 high, an area of 300 and an offset of 120:
// row 1 starts at 60 and gives 60, row 3 is in view and leaves 120, and row 9 ends at 600 and
// gives 300.
double MailListGeometry::scrolledTo(std::size_t index) const {
    const double top = rowHeight * static_cast<double>(index);
    if (top < scrolledBy) {
        return top;
    }
    return std::max(scrolledBy, top + rowHeight - visible.height);
}

namespace MailTree {

std::string windowKey(MailWindowId window) {
    return fmt::format("w{}", window);
}

// Puts a slash before each name, so Home, Inbox gives "/Home/Inbox" and can be appended to a
// prefix directly. An empty path gives an empty key.
std::string pathKey(const MailboxPath& path) {
    std::string key;
    for (const std::string& name : path) {
        key += '/';
        key += name;
    }
    return key;
}

platform::AXValue remindMeFieldValue(double secondsSince1970) {
    return platform::AXDate{secondsSince1970};
}

// The reverse of `remindMeFieldValue`. A value of another type, such as a text, and a date that is
// infinite or not a number give nothing.
std::optional<double> remindMeDate(const platform::AXValue& value) {
    const auto* date = value.as<platform::AXDate>();
    if (!date || !std::isfinite(date->secondsSince1970)) {
        return std::nullopt;
    }
    return date->secondsSince1970;
}

// The builder lasts for this call; `rows` carries the kept groups to the next one, so the caller
// has to pass the same object again to profit from it.
MailNodeGroups windows(const MailState& state, const MailTreeQuirks& quirks, MailTreeRows& rows) {
    return Builder(state, quirks, rows).build();
}

// `holder` is the key of the element the alert was added to: a dialog's window or a window's alert
// sheet.
std::string alertButtonKey(const std::string& holder, std::size_t index) {
    return fmt::format("{}/buttons/{}", holder, index);
}

// Does nothing if the window is gone, is not a viewer or does not list the message. Otherwise it
// stores the new offset in the viewer, for the next build to use.
void scrollRowIntoView(MailState& state, MailWindowId window, const std::string& messageId) {
    const auto found = std::ranges::find(state.windows, window, &MailWindow::id);
    auto* viewer = found == state.windows.end() ? nullptr : std::get_if<MailViewer>(&found->content);
    if (!viewer) {
        return;
    }
    const auto rows = state.rowsOf(*viewer);
    // `rows` holds pointers to messages; the projection on a member works through them.
    const auto row = std::ranges::find(rows, messageId, &MailMessage::messageId);
    if (row != rows.end()) {
        // Uses the clamped offset, so a stored value past the end is corrected here even when the
        // row is already in view.
        const MailListGeometry geometry(*found, *viewer, rows.size());
        viewer->scrolledBy = geometry.scrolledTo(static_cast<std::size_t>(row - rows.begin()));
    }
}

} // namespace MailTree

} // namespace kestrova::sim
