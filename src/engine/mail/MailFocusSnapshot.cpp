/*
 * Reads where keyboard focus is inside Mail into one FocusSnapshot. snapshot starts the budget and
 * asks for the focused element; snapshotOf reads that element, then climbs through its ancestors
 * to its window and adds the window's facts. The reading stops early once a fact settles the
 * matter, such as an editable element, a menu or a modal window. Later steps rely on this order,
 * since each costs further calls to Mail. A failure or a spent budget that reaches snapshot as an
 * exception discards everything read so far.
 */
#include "core/commands/CommandContextRules.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXRoleName.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailFocus.hpp"

#include <algorithm>

namespace kestrova {

using platform::AXElement;

namespace {

constexpr std::string_view subjectFieldIdentifier = "Mail.subjectField";

const std::vector<std::string> focusedAttributes{"AXRole",     "AXSubrole", "AXIdentifier",
                                                 "AXWindow",   "AXParent",  "AXEditableAncestor",
                                                 "AXEditable", "AXFocused"};
const std::vector<std::string> ancestorAttributes{"AXRole", "AXIdentifier", "AXParent"};
const std::vector<std::string> snapshotWindowAttributes{"AXRole", "AXSubrole"};
const std::vector<std::string> childAttributes{"AXRole", "AXIdentifier"};

// A missing value is in no set, so an unread role or subrole answers false.
bool contains(const std::set<std::string>& set, const std::optional<std::string>& value) {
    return value && set.contains(*value);
}

/// Whether the attribute came back with a value or as a failure.
bool answeredOrFailed(const AXAttributes& facts, const std::string& name) {
    return facts.values.contains(name) || facts.failed.contains(name);
}

} // namespace

std::optional<FocusSnapshot> MailFocus::snapshot(std::int32_t pid, Duration timeout,
                                                 std::optional<Duration> budget) {
    // A time-out of 0.05 s gives a span of 0.15 s, and one of 0.25 s gives 1 s. A budget from the
    // caller replaces both.
    const Duration span = budget ? *budget : (timeout <= keyPathTimeout ? keyPathSpan : timeout * 4);
    const AXBudget run = AXBudget::starting(clock_, span, timeout, AXTimings::callFloor);
    const AXElement app = ax_.createApplication(pid);
    // Here a spent budget shows in the answer, outside the try block; the reads inside it report
    // the same by exception.
    if (!AX::applyBudget(ax_, app, run)) {
        return std::nullopt;
    }
    // The snapshot is all or nothing: a read that fails half-way gives no partial facts.
    try {
        const std::optional<AXElement> focused = AX::element(AX::attribute(ax_, app, "AXFocusedUIElement"));
        return focused ? snapshotOf(*focused, app, run, true) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    } catch (const AXBudget::OutOfTime&) {
        return std::nullopt;
    }
}

std::optional<FocusSnapshot> MailFocus::snapshotOf(const AXElement& element, const AXElement& app,
                                                   const AXBudget& budget, bool mayReadPastSearchField) {
    const AXAttributes facts = budgetedRead(element, focusedAttributes, budget);
    // A role that failed to read gives no snapshot at all. An element that simply has no role goes
    // on with an empty one.
    if (facts.failed.contains("AXRole")) {
        return std::nullopt;
    }
    FocusSnapshot snapshot;
    snapshot.role = facts.string("AXRole");
    snapshot.subrole = facts.string("AXSubrole");
    snapshot.identifier = facts.string("AXIdentifier");
    const bool isTextEntry = contains(AXRoleName::textEntryRoles(), snapshot.role) ||
                             contains(AXRoleName::textEntrySubroles(), snapshot.subrole);

    // Tested before menus and ancestors: an editable element needs no further facts, and its
    // snapshot carries none about the window.
    if (isEditable(element, facts, isTextEntry, budget)) {
        if (mayReadPastSearchField) {
            if (const auto list =
                    listHoldingFocus(snapshot.subrole, facts.boolean("AXFocused"), app, budget)) {
                // Passing false keeps this to one step, as the list's own snapshot cannot send the
                // reading on to a list again. If it comes back empty, the editable answer below
                // stands for the original element.
                if (auto listSnapshot = snapshotOf(*list, app, budget, false)) {
                    listSnapshot->readPastStaleSearchField = true;
                    return listSnapshot;
                }
            }
        }
        snapshot.isEditable = true;
        return snapshot;
    }
    // Focus on a menu element itself is settled here; focus deeper inside a menu shows in the
    // ancestor roles further down.
    if (contains(AXRoleName::menuRoles(), snapshot.role)) {
        snapshot.modalUIOpen = true;
        return snapshot;
    }

    const std::optional<AXElement> window =
        walkAncestors(snapshot, facts.element("AXWindow"), facts.element("AXParent"), budget);
    const bool inMenu =
        std::any_of(snapshot.ancestorRoles.begin(), snapshot.ancestorRoles.end(),
                    [](const std::string& role) { return AXRoleName::menuRoles().contains(role); });
    if (inMenu) {
        snapshot.modalUIOpen = true;
        return snapshot;
    }
    // Without a window the snapshot is still returned, with its window facts unset.
    if (window) {
        readWindowFacts(snapshot, *window, app, budget);
    }
    return snapshot;
}

bool MailFocus::isEditable(const AXElement& element, const AXAttributes& facts, bool isTextEntry,
                           const AXBudget& budget) {
    // Where a read leaves doubt, the element counts as editable so that the user's key goes through.
    if (facts.boolean("AXEditable") == true || facts.failed.contains("AXEditable")) {
        return true;
    }
    // Any value for the editable ancestor is enough, whatever it is; so is a role or subrole that
    // takes typing.
    if (answeredOrFailed(facts, "AXEditableAncestor") || isTextEntry) {
        return true;
    }
    // What the attributes leave open takes one more call, so the element's time-out is set again
    // from the remaining budget.
    budgeted(element, budget);
    try {
        return AX::isSettable(ax_, element, "AXValue");
    } catch (const AXFailure&) {
        return true;
    }
}

// Climbs from `parent`, recording each element's role and identifier until it meets the window.
// For a focused table inside a group inside the window, the group alone is recorded. The walk
// counts as having reached the window when it ends at the one the element named or, if it named
// none, at the first AXWindow on the way.
std::optional<AXElement> MailFocus::walkAncestors(FocusSnapshot& snapshot, std::optional<AXElement> window,
                                                  std::optional<AXElement> parent, const AXBudget& budget) {
    bool reached = false;
    // The count bounds a parent chain that loops.
    while (parent && snapshot.ancestorRoles.size() < maxAncestors) {
        // A window already known is recognised by comparison, which saves reading it.
        if (window && *parent == *window) {
            reached = true;
            break;
        }
        const AXAttributes facts = budgetedRead(*parent, ancestorAttributes, budget);
        const std::optional<std::string> role = facts.string("AXRole");
        if (role == "AXWindow") {
            if (!window) {
                window = parent;
            }
            // An AXWindow other than the one the element named ends the walk without counting as
            // reached.
            reached = *parent == *window;
            break;
        }
        if (role == "AXApplication") {
            break;
        }
        // Both lists grow together, so one index means the same ancestor in each. A missing role
        // is kept as an empty string, which keeps them in step.
        snapshot.ancestorRoles.push_back(role.value_or(""));
        snapshot.ancestorIdentifiers.push_back(facts.string("AXIdentifier"));
        parent = facts.element("AXParent");
    }
    snapshot.ancestorWalkReachedWindow = reached;
    return window;
}

void MailFocus::readWindowFacts(FocusSnapshot& snapshot, const AXElement& window, const AXElement& app,
                                const AXBudget& budget) {
    const AXAttributes facts = budgetedRead(window, snapshotWindowAttributes, budget);
    snapshot.windowRole = facts.string("AXRole");
    snapshot.windowSubrole = facts.string("AXSubrole");
    if (contains(AXRoleName::modalWindowSubroles(), snapshot.windowSubrole)) {
        snapshot.modalUIOpen = true;
        return;
    }
    budgeted(app, budget);
    const std::optional<AXElement> focusedWindow = AX::element(AX::attribute(ax_, app, "AXFocusedWindow"));
    // Focus lies in one window while Mail names another as focused, which is taken as modal UI.
    // Having no focused window at all is not.
    if (focusedWindow && !(*focusedWindow == window)) {
        snapshot.modalUIOpen = true;
        return;
    }
    // Children and the list are read only when they could still give a Command context.
    FocusSnapshot withList = snapshot;
    // The list is assumed on a copy, so the real snapshot does not claim a list that was not
    // looked for.
    withList.windowHasMessageList = true;
    if (!CommandContextClassifier::classify(withList)) {
        return;
    }
    const WindowChildren children = windowChildren(window, budget);
    if (children.hasSheetOrPopover) {
        snapshot.modalUIOpen = true;
        return;
    }
    snapshot.windowHasSubjectField = children.hasSubjectField;
    const Duration remaining = budget.deadline.since(budget.now());
    // The exception discards the snapshot. Returning instead would leave both list facts unset,
    // which is how a search that gave up looks.
    if (!(remaining > budget.floor)) {
        throw AXBudget::OutOfTime();
    }
    const ListSearch search = messageListSearch(window, std::min(remaining, budget.timeout), true, remaining);
    // Two flags carry three outcomes: Found sets the first, Absent the second and GaveUp neither,
    // so not knowing stays distinct from having no list.
    snapshot.windowHasMessageList = std::holds_alternative<Found>(search);
    snapshot.windowLacksMessageList = std::holds_alternative<Absent>(search);
}

std::optional<AXElement> MailFocus::listHoldingFocus(const std::optional<std::string>& subrole,
                                                     std::optional<bool> claimsFocus, const AXElement& app,
                                                     const AXBudget& budget) {
    // Asks first as if the list claimed focus. A refusal even then spares the reads of the window,
    // the list and its claim.
    if (!CommandContextClassifier::listHoldsFocusBehindSearchField(subrole, claimsFocus, true)) {
        return std::nullopt;
    }
    budgeted(app, budget);
    const std::optional<AXElement> window = AX::element(AX::attribute(ax_, app, "AXFocusedWindow"));
    if (!window) {
        return std::nullopt;
    }
    const Duration remaining = budget.deadline.since(budget.now());
    // Too little time gives nothing here instead of an exception, so snapshotOf can still report
    // the original element as editable.
    if (!(remaining > budget.floor)) {
        return std::nullopt;
    }
    const ListSearch search =
        messageListSearch(*window, std::min(remaining, budget.timeout), true, remaining);
    const Found* found = std::get_if<Found>(&search);
    if (found == nullptr) {
        return std::nullopt;
    }
    budgeted(found->list, budget);
    const std::optional<platform::AXValue> claim = AX::attribute(ax_, found->list, "AXFocused");
    const bool* listClaims = claim ? claim->as<bool>() : nullptr;
    // A claim that is missing or not a boolean stays unknown instead of turning into false, and
    // the rule below judges it as such.
    const std::optional<bool> listClaimsFocus = listClaims ? std::optional<bool>(*listClaims) : std::nullopt;
    return CommandContextClassifier::listHoldsFocusBehindSearchField(subrole, claimsFocus, listClaimsFocus)
               ? std::optional<AXElement>(found->list)
               : std::nullopt;
}

MailFocus::WindowChildren MailFocus::windowChildren(const AXElement& window, const AXBudget& budget) {
    WindowChildren answer;
    budgeted(window, budget);
    for (const AXElement& child : AX::children(ax_, window, maxWindowChildren, true)) {
        const AXAttributes facts = budgetedRead(child, childAttributes, budget);
        // A child that cannot be told apart counts as a sheet, which lets the user's key through.
        const std::optional<std::string> role = facts.string("AXRole");
        if (facts.failed.contains("AXRole") || role == "AXSheet" || role == "AXPopover") {
            // The remaining children go unread, so `hasSubjectField` may be incomplete here;
            // readWindowFacts tests for a sheet before using it.
            answer.hasSheetOrPopover = true;
            return answer;
        }
        // An identifier that failed to read counts as the Subject field. The loop goes on
        // regardless, since a sheet may still follow.
        if (facts.failed.contains("AXIdentifier") || facts.string("AXIdentifier") == subjectFieldIdentifier) {
            answer.hasSubjectField = true;
        }
    }
    return answer;
}

} // namespace kestrova
