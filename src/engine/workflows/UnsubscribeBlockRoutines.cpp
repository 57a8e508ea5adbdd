/*
 * Works Mail through its accessibility tree and checks the effect of each step instead of relying
 * on the call's own result. A selection is written to the list, polled until the list reports the
 * same rows, and then judged by the senders Mail's script names. openContextMenu builds on that
 * selection: it needs exactly one selected row and tries several elements until one shows a menu
 * of Mail's own. Failed reads end as an empty answer, so callers see a missing menu, row or dialog
 * rather than an exception. Time-outs are set on the element about to be asked, because they
 * belong to the element and not to one call.
 */
#include "engine/workflows/UnsubscribeBlockRoutines.hpp"

#include "core/mail/SendAndArchive.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/mail/AXMailPort.hpp"

#include <algorithm>

namespace kestrova {

using platform::AXElement;
using platform::AXValue;
namespace code = platform::AXErrorCode;

namespace {

// openContextMenu takes a menu for Mail's own as soon as one item's identifier starts with this.
constexpr std::string_view mailMenuItemPrefix = "Mail.contextMenu.";

} // namespace

// The pointer leads into this menu's own items, so it is good only while the ContextMenu lives and
// its items stay unchanged. Items without an identifier never match, and no match gives null.
const UnsubscribeBlockRoutines::ContextMenu::Item*
UnsubscribeBlockRoutines::ContextMenu::item(std::string_view identifier) const {
    const auto found =
        std::ranges::find_if(items, [&](const Item& item) { return item.identifier == identifier; });
    return found == items.end() ? nullptr : &*found;
}

// Built on the first call and shared afterwards. Sheets are not in the set because modal() tells
// them by role, not by subrole.
const std::set<std::string>& UnsubscribeBlockRoutines::dialogSubroles() {
    static const std::set<std::string> subroles{"AXDialog", "AXSystemDialog"};
    return subroles;
}

UnsubscribeBlockRoutines::UnsubscribeBlockRoutines(platform::Accessibility& ax, platform::Clock& clock,
                                                   platform::Workspace& workspace,
                                                   const ListNavigation& navigation)
    : ax_(ax), clock_(clock), workspace_(workspace), navigation_(navigation) {}

AbsoluteTime UnsubscribeBlockRoutines::now() const {
    return clock_.now();
}

void UnsubscribeBlockRoutines::pause() {
    clock_.sleep(pollPause.inSeconds());
}

// Looks before it tests the deadline, so a Mail already in front costs no sleep. Both ways out
// look the same to the caller, who is not told whether Mail came forward.
void UnsubscribeBlockRoutines::waitForFront(std::int32_t pid) {
    const AbsoluteTime deadline = now() + frontSpan;
    while (true) {
        const auto front = workspace_.frontmostApplication();
        if ((front && front->pid == pid) || now() >= deadline) {
            return;
        }
        pause();
    }
}

// A sender without rows gets no key at all, so look addresses up instead of expecting an entry. A
// row that names two of the senders is filed under both. A list that cannot be read gives an empty
// map.
std::map<std::string, std::vector<AXElement>>
UnsubscribeBlockRoutines::senderRows(const AXElement& list,
                                     const std::vector<UnsubscribeBlock::Sender>& senders) {
    std::vector<AXElement> rows;
    try {
        ax_.setMessagingTimeout(list, readTimeout.inSecondsFloat());
        rows = AX::elements(ax_, list, "AXRows", UnsubscribeBlock::rowScanCap);
    } catch (const AXFailure&) {
        return {};
    }
    std::map<std::string, std::vector<AXElement>> found;
    // The budget starts after the rows are fetched, so a slow list read does not use it up. It is
    // tested before each row, so a scan cut short loses the later rows of the list and keeps the
    // earlier ones.
    const AbsoluteTime deadline = now() + UnsubscribeBlock::rowScanBudget;
    for (const AXElement& row : rows) {
        if (now() > deadline) {
            break;
        }
        // The label is first sought at its usual place in the row; rowFacts runs only when that
        // gives nothing, and works against the same deadline. If both fail, the empty label still
        // goes to rowNames, which decides.
        std::optional<std::string> label = senderLabel(row);
        if (!label) {
            const auto facts = AXMailPort::rowFacts(ax_, clock_, row, deadline);
            label = facts ? facts->sender : std::nullopt;
        }
        for (const UnsubscribeBlock::Sender& sender : senders) {
            if (UnsubscribeBlock::rowNames(label, sender)) {
                found[sender.address].push_back(row);
            }
        }
    }
    return found;
}

// Goes down from the row to its first child and that child's first child, then searches the
// children there for the sender label. A failed read or another layout gives nothing, which sends
// senderRows to its other way of reading the row.
std::optional<std::string> UnsubscribeBlockRoutines::senderLabel(const AXElement& row) {
    try {
        AXElement parent = row;
        for (int level = 0; level < 2; ++level) {
            ax_.setMessagingTimeout(parent, readTimeout.inSecondsFloat());
            const std::vector<AXElement> first = AX::children(ax_, parent, 1, false);
            if (first.empty()) {
                return std::nullopt;
            }
            parent = first.front();
        }
        ax_.setMessagingTimeout(parent, readTimeout.inSecondsFloat());
        for (const AXElement& child : AX::children(ax_, parent, labelChildren, false)) {
            ax_.setMessagingTimeout(child, readTimeout.inSecondsFloat());
            const AXAttributes read = AX::attributes(ax_, child, {"AXIdentifier", "AXValue"});
            if (read.string("AXIdentifier") == SendAndArchive::senderLabelIdentifier) {
                // The first child with the identifier settles it, even when its value is absent.
                return read.string("AXValue");
            }
        }
    } catch (const AXFailure&) {
    }
    return std::nullopt;
}

// Tries all rows together first, then singly. With rows A, B and C where B belongs to someone
// else, the joint try fails, A and C pass alone, and these two are selected and confirmed again.
// When nothing is returned, the selection stays at whatever was tried last; the earlier one is not
// restored.
std::optional<int> UnsubscribeBlockRoutines::selectOnly(const std::vector<AXElement>& rows,
                                                        const std::set<std::string>& addresses,
                                                        const AXElement& list, UnsubscribeBlockScript& script,
                                                        std::int32_t pid,
                                                        const ListNavigation::IsCancelled& isCancelled) {
    select(list, rows, pid);
    if (const auto count = confirmedCount(script, addresses)) {
        return count;
    }
    // A single row has just been tried alone, so a second round could add nothing.
    if (rows.size() < 2) {
        return std::nullopt;
    }
    // Some of the rows may have been taken for another sender's: try each alone. There may be
    // hundreds, so a cancelled Command stops between the tries.
    std::vector<AXElement> kept;
    for (const AXElement& row : rows) {
        if (isCancelled()) {
            return std::nullopt;
        }
        select(list, {row}, pid);
        if (confirmedCount(script, addresses)) {
            kept.push_back(row);
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    // The loop leaves only the last tried row selected, so the kept ones must be selected
    // together, and the script asked again about this new selection.
    select(list, kept, pid);
    return confirmedCount(script, addresses);
}

void UnsubscribeBlockRoutines::select(const AXElement& list, const std::vector<AXElement>& rows,
                                      std::int32_t pid) {
    AXValue::Array values(rows.begin(), rows.end());
    ax_.setMessagingTimeout(list, readTimeout.inSecondsFloat());
    ax_.setAttributeValue(list, "AXSelectedRows", AXValue(std::move(values)));
    // Only the script's answer decides; the wait gives Mail the time to take the rows.
    waitForSelection(pid, rows);
}

// Fetches the message list anew on each round instead of holding on to one element. A failed read
// counts as not there yet, and polling goes on until the deadline.
bool UnsubscribeBlockRoutines::waitForSelection(std::int32_t pid, const std::vector<AXElement>& rows) {
    const AbsoluteTime deadline = now() + selectionSpan;
    while (true) {
        if (const auto shown = navigation_.messageList(pid, true)) {
            try {
                ax_.setMessagingTimeout(*shown, readTimeout.inSecondsFloat());
                // The rows themselves, not their count: going from one row to another keeps the
                // count, and the script would read the row before.
                const std::vector<AXElement> selected =
                    AX::elements(ax_, *shown, "AXSelectedRows", static_cast<int>(rows.size()) + 1);
                // The read asks for one row more than wanted so that a surplus shows: with two
                // wanted and three selected, three come back and the comparison fails. Order does
                // not matter, since the list may report the rows in another order than they were
                // given.
                if (std::ranges::is_permutation(selected, rows)) {
                    return true;
                }
            } catch (const AXFailure&) {
            }
        }
        if (now() >= deadline) {
            return false;
        }
        pause();
    }
}

// A script failure and a selection holding other senders both give nothing. The count is the
// number of senders the script listed, and it is not compared with the number of rows selected.
std::optional<int> UnsubscribeBlockRoutines::confirmedCount(UnsubscribeBlockScript& script,
                                                            const std::set<std::string>& addresses) {
    const auto answer = script.selectedSenders();
    const auto* senders = std::get_if<std::vector<std::string>>(&answer);
    if (!senders || !UnsubscribeBlock::selectionIsOnly(*senders, addresses)) {
        return std::nullopt;
    }
    return static_cast<int>(senders->size());
}

// An unreadable element, a missing role and a role that is not text all give nothing, so comparing
// the answer with a role name is simply false.
std::optional<std::string> UnsubscribeBlockRoutines::role(const AXElement& element) {
    try {
        ax_.setMessagingTimeout(element, readTimeout.inSecondsFloat());
        const auto value = AX::attribute(ax_, element, "AXRole");
        const std::string* text = value ? value->as<std::string>() : nullptr;
        return text ? std::optional(*text) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

// Checks the focused window first, as a sheet or dialog itself and then for a sheet among its
// direct children. After that it goes through the application's windows by subrole alone, so a
// sheet hanging from a window is found only on the focused one.
std::optional<AXElement> UnsubscribeBlockRoutines::modal(const AXElement& app) {
    try {
        ax_.setMessagingTimeout(app, readTimeout.inSecondsFloat());
        if (const auto window = AX::element(AX::attribute(ax_, app, "AXFocusedWindow"))) {
            ax_.setMessagingTimeout(*window, readTimeout.inSecondsFloat());
            const AXAttributes read = AX::attributes(ax_, *window, {"AXRole", "AXSubrole"});
            const auto subrole = read.string("AXSubrole");
            if (read.string("AXRole") == "AXSheet" || (subrole && dialogSubroles().contains(*subrole))) {
                return window;
            }
            for (const AXElement& child : AX::children(ax_, *window, windowChildren, false)) {
                if (role(child) == "AXSheet") {
                    return child;
                }
            }
        }
    } catch (const AXFailure&) {
    }
    // A separate try, so that a failed read of the focused window still leaves this second search
    // to run.
    try {
        ax_.setMessagingTimeout(app, readTimeout.inSecondsFloat());
        for (const AXElement& window : AX::elements(ax_, app, "AXWindows", windowsRead)) {
            ax_.setMessagingTimeout(window, readTimeout.inSecondsFloat());
            const auto value = AX::attribute(ax_, window, "AXSubrole");
            const std::string* subrole = value ? value->as<std::string>() : nullptr;
            if (subrole && dialogSubroles().contains(*subrole)) {
                return window;
            }
        }
    } catch (const AXFailure&) {
    }
    return std::nullopt;
}

// True therefore means that the action may have happened, not that it did; openContextMenu still
// waits to see the menu before it goes on.
bool UnsubscribeBlockRoutines::wentThrough(platform::AXError error) {
    return error == code::success || error == code::cannotComplete;
}

// The short time-out stays on the element afterwards, which is one reason the reads set their own
// before asking.
platform::AXError UnsubscribeBlockRoutines::perform(const AXElement& element, const std::string& action) {
    ax_.setMessagingTimeout(element, menuTimeout.inSecondsFloat());
    return ax_.performAction(element, action);
}

auto UnsubscribeBlockRoutines::openContextMenu(const AXElement& list, const AXElement& app, std::int32_t pid)
    -> std::optional<ContextMenu> {
    std::vector<AXElement> candidates;
    try {
        ax_.setMessagingTimeout(list, readTimeout.inSecondsFloat());
        // Two are enough to tell one selected row from several: with five selected, two come back
        // and no menu is opened.
        const std::vector<AXElement> selected = AX::elements(ax_, list, "AXSelectedRows", 2);
        if (selected.size() != 1) {
            return std::nullopt;
        }
        const AXElement& row = selected.front();
        ax_.setMessagingTimeout(row, readTimeout.inSecondsFloat());
        // Brings the row into view before a menu is asked of it. The result is not looked at, so a
        // refusal does not end the attempt.
        ax_.performAction(row, "AXScrollToVisible");
        candidates.push_back(row);
        const std::vector<AXElement> cell = AX::children(ax_, row, 1, false);
        candidates.insert(candidates.end(), cell.begin(), cell.end());
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    // Last in order, so the list is asked only when neither the row nor its first child led to
    // Mail's menu.
    candidates.push_back(list);
    for (const AXElement& candidate : candidates) {
        ax_.setMessagingTimeout(candidate, readTimeout.inSecondsFloat());
        const auto actions = ax_.copyActionNames(candidate);
        // The order of the tests matters: the action is performed only once the names were read
        // and include it.
        if (actions.error != code::success ||
            std::ranges::find(actions.value, "AXShowMenu") == actions.value.end() ||
            !wentThrough(perform(candidate, "AXShowMenu"))) {
            continue;
        }
        const std::optional<ContextMenu> menu = waitForMenu(app, candidate);
        // The action went through but no menu was seen in time. Escape goes out before the next
        // candidate, in case one is open or still to come.
        if (!menu) {
            navigation_.postKey(escapeKey, 0, pid);
            continue;
        }
        const bool mailsOwn = std::ranges::any_of(menu->items, [](const ContextMenu::Item& item) {
            return item.identifier && item.identifier->starts_with(mailMenuItemPrefix);
        });
        if (mailsOwn) {
            return menu;
        }
        // This menu must go before the next candidate is tried, or waitForMenu could find it again
        // and take it for the new one. A menu whose items could not be read ends here too.
        perform(menu->element, "AXCancel");
    }
    return std::nullopt;
}

// Stricter than wentThrough: a cancel that times out also leads to Escape.
void UnsubscribeBlockRoutines::closeMenu(const ContextMenu& menu, std::int32_t pid) {
    if (perform(menu.element, "AXCancel") != code::success) {
        navigation_.postKey(escapeKey, 0, pid);
    }
}

// The menu may hang below the application or below the element that was asked, so both are
// searched on each round. The items are read once, at the moment the menu is found.
auto UnsubscribeBlockRoutines::waitForMenu(const AXElement& app, const AXElement& near)
    -> std::optional<ContextMenu> {
    const AbsoluteTime deadline = now() + menuSpan;
    while (true) {
        for (const AXElement& holder : {app, near}) {
            for (const AXElement& candidate : menuCandidates(holder)) {
                if (role(candidate) == "AXMenu") {
                    return ContextMenu{candidate, items(candidate)};
                }
            }
        }
        if (now() >= deadline) {
            return std::nullopt;
        }
        pause();
    }
}

std::vector<AXElement> UnsubscribeBlockRoutines::menuCandidates(const AXElement& element) {
    std::vector<AXElement> candidates;
    try {
        ax_.setMessagingTimeout(element, readTimeout.inSecondsFloat());
        candidates = AX::children(ax_, element, menuHeadChildren, false);
    } catch (const AXFailure&) {
        return {};
    }
    const auto count = ax_.attributeValueCount(element, "AXChildren");
    const auto head = static_cast<std::int64_t>(candidates.size());
    // Without a usable count, or when the head already holds all the children, there is no tail to
    // read.
    if (count.error != code::success || count.value <= head) {
        return candidates;
    }
    // Starting no earlier than the head's end avoids duplicates. With 60 children the head is 0 to
    // 7 and the tail 56 to 59; with 10, the tail would start at 6 but starts at 8, adding just 8
    // and 9.
    for (std::int64_t index = std::max(head, count.value - menuTailChildren); index < count.value; ++index) {
        if (const auto child = AX::elementAt(ax_, index, element, "AXChildren")) {
            candidates.push_back(*child);
        }
    }
    return candidates;
}

// Takes the menu's direct children only and does not enter submenus. If a read fails midway, the
// items gathered so far are kept, so the result may be shorter than the menu.
std::vector<UnsubscribeBlockRoutines::ContextMenu::Item>
UnsubscribeBlockRoutines::items(const AXElement& menu) {
    std::vector<ContextMenu::Item> found;
    try {
        ax_.setMessagingTimeout(menu, readTimeout.inSecondsFloat());
        for (const AXElement& child : AX::children(ax_, menu, menuItems, false)) {
            ax_.setMessagingTimeout(child, readTimeout.inSecondsFloat());
            const AXAttributes read =
                AX::attributes(ax_, child, {"AXRole", "AXIdentifier", "AXTitle", "AXEnabled"});
            if (read.string("AXRole") == "AXMenuItem") {
                found.push_back(
                    {child, read.string("AXIdentifier"), read.string("AXTitle"), read.boolean("AXEnabled")});
            }
        }
    } catch (const AXFailure&) {
    }
    return found;
}

auto UnsubscribeBlockRoutines::readAlert(const AXElement& dialog) -> Alert {
    Alert alert;
    walkAlert(dialog, 0, alert);
    return alert;
}

// Collects into the one Alert passed down the recursion. An element that cannot be read adds
// nothing itself, but its children are still tried.
void UnsubscribeBlockRoutines::walkAlert(const AXElement& element, int depth, Alert& alert) {
    try {
        ax_.setMessagingTimeout(element, readTimeout.inSecondsFloat());
        const AXAttributes read = AX::attributes(ax_, element, {"AXRole", "AXValue", "AXTitle"});
        const auto role = read.string("AXRole");
        const auto value = read.string("AXValue");
        // A text without a value is dropped, while a button is kept even without a title.
        if (role == "AXStaticText" && value) {
            alert.texts.push_back(*value);
        } else if (role == "AXButton") {
            alert.buttons.push_back({element, read.string("AXTitle")});
        }
    } catch (const AXFailure&) {
    }
    // The dialog is depth 0, so with a limit of 3 the elements at depth 3 are still read but their
    // children are not. This also bounds the recursion.
    if (depth >= alertDepth) {
        return;
    }
    std::vector<AXElement> children;
    try {
        children = AX::children(ax_, element, alertChildren, false);
    } catch (const AXFailure&) {
    }
    for (const AXElement& child : children) {
        walkAlert(child, depth + 1, alert);
    }
}

std::optional<AXElement> UnsubscribeBlockRoutines::confirmingButton(const AXElement& dialog) {
    try {
        ax_.setMessagingTimeout(dialog, readTimeout.inSecondsFloat());
        const auto button = AX::element(AX::attribute(ax_, dialog, "AXDefaultButton"));
        // When the dialog names no cancel button, that side is empty and differs from any real
        // button, so the default one is accepted.
        if (!button || AX::element(AX::attribute(ax_, dialog, "AXCancelButton")) == button) {
            return std::nullopt;
        }
        return button;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

} // namespace kestrova
