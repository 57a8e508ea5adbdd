/*
 * Turns Mail's Accessibility tree into the answers a Command asks for, handing elements out
 * wrapped as nodes and unwrapping them when a caller passes one back. Menu and window lookups
 * start from one application element, whose messaging time-out is set at construction; windows and
 * lists get theirs before they are read. List searches go through the shared focus object, and the
 * list they yield feeds the row reads. The rows of one selection draw on a single time budget, so
 * late rows may come back without facts while earlier ones stay usable. Failures of the reads made
 * here are caught close by and turned into an empty or fixed outcome.
 */
#include "engine/mail/AXMailPort.hpp"

#include "core/commands/MarkPlanner.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "engine/mail/MailboxSource.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

namespace kestrova {

using platform::AXElement;
using platform::AXValue;
namespace code = platform::AXErrorCode;

namespace {

constexpr int maxViewerWindows = 20;
constexpr int maxSelectedRows = 50;
constexpr std::size_t maxUnreadStates = 1000;
constexpr Duration unreadWalkSpan = Duration::seconds(1.0);
// focusedList spends these two one after the other, so its searches get 1.15 s between them.
constexpr Duration cachedPortListBudget = Duration::seconds(0.15);
constexpr Duration freshPortListBudget = Duration::seconds(1.0);
constexpr int labelDepth = 6;
constexpr int labelWidth = 50;

// Folds every outcome other than a found list into nothing, so callers cannot tell a failed search
// from one that met no list.
const std::optional<AXElement> foundList(const MailFocus::ListSearch& search) {
    const auto* found = std::get_if<MailFocus::Found>(&search);
    return found ? std::optional<AXElement>(found->list) : std::nullopt;
}

std::optional<std::string> valueFor(const std::map<std::string, std::string>& values,
                                    std::string_view identifier) {
    const auto value = values.find(std::string(identifier));
    return value == values.end() ? std::nullopt : std::optional<std::string>(value->second);
}

} // namespace

AXMailPort::AXMailPort(const MailAccess& access, std::int32_t pid, MailFocus& focus, ComposeTies& ties)
    : access_(access), clock_(access.clock), pid_(pid), app_(access.ax.createApplication(pid)), focus_(focus),
      ties_(ties) {
    access_.ax.setMessagingTimeout(app_, AXTimings::readTimeout.inSecondsFloat());
}

// A null pointer fails the cast too and stops the process, so a caller must test the result of
// focusedWindow, viewerWindow or messageList before handing it back. The reference is good while
// the node lives.
const AXElement& AXMailPort::elementOf(const std::shared_ptr<MailNode>& node) {
    const auto* axNode = dynamic_cast<const AXNode*>(node.get());
    if (axNode == nullptr) {
        std::fputs("AXMailPort: handed a node that no Accessibility port made\n", stderr);
        std::abort();
    }
    return axNode->element;
}

std::shared_ptr<MailNode> AXMailPort::nodeOf(AXElement element) {
    return std::make_shared<AXNode>(std::move(element));
}

// The callback holds the clock by reference and not the port, so it is the clock that must outlive
// the budget.
AXBudget AXMailPort::budgetUntil(AbsoluteTime deadline) const {
    const platform::Clock& clock = access_.clock;
    return AXBudget{deadline, AXTimings::readTimeout, AXTimings::callFloor, [&clock] { return clock.now(); }};
}

// Menu side.

MenuItemLookup AXMailPort::menuItem(const MailMenuItemSpec& spec) {
    const MailMenuBar::Lookup lookup = MailMenuBar::find(access_.ax, access_.clock, spec, app_,
                                                         AXTimings::readTimeout, AbsoluteTime::never());
    if (const auto* found = std::get_if<MailMenuBar::Found>(&lookup)) {
        return {MenuItemLookup::Found{MenuItem{nodeOf(found->element), found->title, found->enabled}}};
    }
    if (const auto* failed = std::get_if<MailMenuBar::Failed>(&lookup)) {
        return {*failed};
    }
    return {MenuItemLookup::Missing{}};
}

PressOutcome AXMailPort::press(const std::shared_ptr<MailNode>& item) {
    const AXElement& element = elementOf(item);
    access_.ax.setMessagingTimeout(element, AXTimings::pressTimeout.inSecondsFloat());
    const platform::AXError result = access_.ax.performAction(element, "AXPress");
    if (result == code::success) {
        return PressOutcome::pressed;
    }
    // Accessibility reports cannotComplete when the application does not answer in time, so such a
    // press may still take effect afterwards; it is kept apart from the errors that count as a
    // plain failure.
    return result == code::cannotComplete ? PressOutcome::notResponding : PressOutcome::failed;
}

std::optional<MailStrings> AXMailPort::strings() {
    return access_.strings(pid_);
}

MailboxLookup AXMailPort::mailbox(const std::shared_ptr<MailNode>& below,
                                  const std::vector<std::string>& path, bool exact) {
    const MailboxSource::Resolved resolved =
        MailboxSource::resolveMailbox(access_.ax, access_.clock, elementOf(below), path, {}, exact);
    const auto* found = std::get_if<MailboxSource::Resolved::Found>(&resolved.value);
    if (found == nullptr) {
        return std::holds_alternative<MailboxSource::Resolved::NotFound>(resolved.value)
                   ? MailboxLookup{MailboxLookup::NotFound{}}
                   : MailboxLookup{MailboxLookup::Unresolved{}};
    }
    access_.ax.setMessagingTimeout(found->item, AXTimings::readTimeout.inSecondsFloat());
    // The mailbox has been found by now. If its enabled state cannot be read, the answer is still
    // Found, with the state unknown, and not Unresolved.
    try {
        return {MailboxLookup::Found{
            AX::attributes(access_.ax, found->item, {"AXEnabled"}).boolean("AXEnabled")}};
    } catch (const AXFailure&) {
        return {MailboxLookup::Found{std::nullopt}};
    }
}

MailboxSource::Result AXMailPort::pressMailbox(const MailboxEntry& entry, const MailMenuItemSpec& menuItem,
                                               AbsoluteTime deadline) {
    return MailboxSource::press(access_.ax, access_.clock, entry, menuItem, pid_, deadline, true);
}

// Window side.

std::shared_ptr<MailNode> AXMailPort::focusedWindow() {
    try {
        if (auto window = AX::element(AX::attribute(access_.ax, app_, "AXFocusedWindow"))) {
            return nodeOf(std::move(*window));
        }
    } catch (const AXFailure&) {
    }
    return nullptr;
}

// Answers with the first standard window, in the order Mail lists them, for which the focus object
// yields a message list. Each window gets its own 0.15 s for that search, so 20 windows may take 3
// s in searches alone, besides the subrole reads. The window to exclude must be a real node, not
// null.
std::shared_ptr<MailNode> AXMailPort::viewerWindow(const std::shared_ptr<MailNode>& excluding) {
    const AXElement& excluded = elementOf(excluding);
    std::vector<AXElement> windows;
    try {
        windows = AX::elements(access_.ax, app_, "AXWindows", maxViewerWindows);
    } catch (const AXFailure&) {
        return nullptr;
    }
    for (AXElement& window : windows) {
        if (window == excluded) {
            continue;
        }
        access_.ax.setMessagingTimeout(window, AXTimings::readTimeout.inSecondsFloat());
        if (stringValue(window, "AXSubrole") != "AXStandardWindow") {
            continue;
        }
        if (foundList(focus_.messageListSearch(window, AXTimings::readTimeout, true, cachedPortListBudget))) {
            return nodeOf(std::move(window));
        }
    }
    return nullptr;
}

std::shared_ptr<MailNode> AXMailPort::messageList(const std::shared_ptr<MailNode>& window, Duration budget) {
    auto list = foundList(focus_.messageListSearch(elementOf(window), AXTimings::readTimeout, false, budget));
    return list ? nodeOf(std::move(*list)) : nullptr;
}

// Turns the span into a deadline at the moment of the call and leaves the reading to the static
// overload. Nothing means the selection could not be read, an empty vector that no row is
// selected; a row whose labels could not be read is still handed on, without facts.
std::optional<std::vector<SelectedRow>> AXMailPort::selectedRows(const std::shared_ptr<MailNode>& list,
                                                                 Duration budget) {
    const auto rows = selectedRows(access_.ax, access_.clock, elementOf(list), access_.now() + budget);
    if (!rows) {
        return std::nullopt;
    }
    std::vector<SelectedRow> selected;
    for (const RowRead& row : *rows) {
        selected.push_back(SelectedRow{nodeOf(row.row), row.facts});
    }
    return selected;
}

// Judges the selected rows of the focused window in order, true for unread and nothing for
// unknown, and ends early once a state equals stopAt. With stopAt false and rows unread, unread,
// read, unread the answer is true, true, false, and the fourth row is not walked. Without stopAt
// an unknown row does not end the walk, because the test first asks whether stopAt holds a value.
std::optional<std::vector<std::optional<bool>>> AXMailPort::selectedRowsUnread(std::optional<bool> stopAt) {
    std::optional<AXElement> window;
    try {
        window = AX::element(AX::attribute(access_.ax, app_, "AXFocusedWindow"));
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    const std::optional<AXElement> list = window ? focusedList(*window) : std::nullopt;
    if (!list) {
        return std::nullopt;
    }
    // The second starts here, after the list has been found, so a slow list search takes nothing
    // from the time for the rows.
    const AXBudget budget = budgetUntil(access_.now() + unreadWalkSpan);
    access_.ax.setMessagingTimeout(*list, AXTimings::readTimeout.inSecondsFloat());
    std::optional<AXValue> selection;
    try {
        selection = AX::attribute(access_.ax, *list, "AXSelectedRows");
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    const AXValue::Array* rows = selection ? selection->as<AXValue::Array>() : nullptr;
    if (rows == nullptr) {
        return std::nullopt;
    }
    std::vector<std::optional<bool>> states;
    for (const AXValue& value : *rows) {
        const AXElement* row = value.as<AXElement>();
        // Values that are not elements leave no state behind, so a position in the answer need not
        // match the position in the selection.
        if (row == nullptr) {
            continue;
        }
        // The test comes before the push: 1000 rows give 1000 states, while 1001 or more give 1000
        // and one closing unknown, which keeps a cut selection from passing as fully judged.
        if (states.size() >= maxUnreadStates) {
            states.push_back(std::nullopt);
            break;
        }
        const std::optional<bool> state = rowIsUnread(*row, budget);
        states.push_back(state);
        if (stopAt && state == stopAt) {
            break;
        }
    }
    return states;
}

std::optional<AXElement> AXMailPort::focusedList(const AXElement& window) {
    if (auto list =
            foundList(focus_.messageListSearch(window, AXTimings::readTimeout, true, cachedPortListBudget))) {
        return list;
    }
    return foundList(focus_.messageListSearch(window, AXTimings::readTimeout, false, freshPortListBudget));
}

// Gathers which of the planner's identifiers occur below the row and lets the planner decide from
// that set. When the walk fails or runs out of time the partial set is dropped, since an
// identifier not yet reached could change the verdict.
std::optional<bool> AXMailPort::rowIsUnread(const AXElement& row, const AXBudget& budget) {
    static const std::set<std::string> wanted(MarkPlanner::rowIdentifiers().begin(),
                                              MarkPlanner::rowIdentifiers().end());
    std::set<std::string> found;
    try {
        AX::collectIdentifiers(access_.ax, row, wanted, labelDepth, labelWidth, budget, found);
    } catch (const AXFailure&) {
        return std::nullopt;
    } catch (const AXBudget::OutOfTime&) {
        return std::nullopt;
    }
    return MarkPlanner::rowIsUnread(std::set<std::string, std::less<>>(found.begin(), found.end()));
}

// The tie arrives as a copy, so the nodes are made after the ties' lock is released. The message
// window is null when the reply was started from the viewer.
std::optional<ComposeTie> AXMailPort::tie(const std::shared_ptr<MailNode>& window) {
    const std::optional<TiedOriginal> original = ties_.original(elementOf(window));
    if (!original) {
        return std::nullopt;
    }
    return ComposeTie{original->facts, nodeOf(original->viewer),
                      original->messageWindow ? nodeOf(*original->messageWindow) : nullptr};
}

void AXMailPort::forgetTie(const std::shared_ptr<MailNode>& window) {
    ties_.forget(elementOf(window));
}

// Being able to read a role is the whole test, so a time-out answers no just as a closed window
// does; closeLook is the one that tells the two apart.
bool AXMailPort::isOpen(const std::shared_ptr<MailNode>& window) {
    const AXElement& element = elementOf(window);
    access_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    return stringValue(element, "AXRole").has_value();
}

std::optional<std::string> AXMailPort::title(const std::shared_ptr<MailNode>& node) {
    const AXElement& element = elementOf(node);
    access_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    return stringValue(element, "AXTitle");
}

// Best effort: the results of both calls are dropped, and the window is asked to become main even
// when raising it failed.
void AXMailPort::raise(const std::shared_ptr<MailNode>& window) {
    const AXElement& element = elementOf(window);
    access_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    access_.ax.performAction(element, "AXRaise");
    access_.ax.setAttributeValue(element, "AXMain", AXValue(true));
}

// Compares elements and not pointers, because nodeOf makes a new node each time and one window may
// be held by several.
bool AXMailPort::isSame(const std::shared_ptr<MailNode>& first, const std::shared_ptr<MailNode>& second) {
    return elementOf(first) == elementOf(second);
}

// Nothing stands for a failed read, a missing attribute and a value that is not a string alike; an
// empty string is returned as such. Sets no time-out, so the caller does that first.
std::optional<std::string> AXMailPort::stringValue(const AXElement& element, const std::string& attribute) {
    try {
        const std::optional<AXValue> value = AX::attribute(access_.ax, element, attribute);
        const std::string* text = value ? value->as<std::string>() : nullptr;
        return text ? std::optional<std::string>(*text) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

// Rows.

std::optional<std::vector<AXMailPort::RowRead>> AXMailPort::selectedRows(platform::Accessibility& ax,
                                                                         const platform::Clock& clock,
                                                                         const AXElement& list,
                                                                         AbsoluteTime deadline) {
    ax.setMessagingTimeout(list, AXTimings::readTimeout.inSecondsFloat());
    std::vector<AXElement> rows;
    try {
        rows = AX::elements(ax, list, "AXSelectedRows", maxSelectedRows);
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    // One budget for all rows: its deadline is fixed, so time spent on the first row is gone for
    // the last.
    const AXBudget budget{deadline, AXTimings::readTimeout, AXTimings::callFloor,
                          [&clock] { return clock.now(); }};
    std::vector<RowRead> read;
    for (AXElement& row : rows) {
        // The labels must be read before the next line moves the element out of row.
        std::optional<MessageRowFacts> facts = rowFacts(ax, row, budget);
        read.push_back(RowRead{std::move(row), std::move(facts)});
    }
    return read;
}

std::optional<MessageRowFacts> AXMailPort::rowFacts(platform::Accessibility& ax, const platform::Clock& clock,
                                                    const AXElement& row, AbsoluteTime deadline) {
    return rowFacts(ax, row, AXBudget{deadline, AXTimings::readTimeout, AXTimings::callFloor, [&clock] {
                                          return clock.now();
                                      }});
}

// All or nothing as regards failure: a walk cut short gives no facts at all, even if some labels
// had been read. A walk that ends normally may still miss a label, so a row with sender and date
// but no subject gives facts whose subject is absent.
std::optional<MessageRowFacts> AXMailPort::rowFacts(platform::Accessibility& ax, const AXElement& row,
                                                    const AXBudget& budget) {
    std::set<std::string> found;
    std::map<std::string, std::string> values;
    try {
        AX::collectValues(ax, row, SendAndArchive::rowLabelIdentifiers(), labelDepth, labelWidth, budget,
                          found, values);
    } catch (const AXFailure&) {
        return std::nullopt;
    } catch (const AXBudget::OutOfTime&) {
        return std::nullopt;
    }
    return MessageRowFacts{valueFor(values, SendAndArchive::senderLabelIdentifier),
                           valueFor(values, SendAndArchive::subjectLabelIdentifier),
                           valueFor(values, SendAndArchive::dateLabelIdentifier)};
}

} // namespace kestrova
