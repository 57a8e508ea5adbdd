/*
 * Builds a bounded copy of the window's accessibility tree and pairs it with an independent look
 * at keyboard focus. Control runs through the longer `read`: permission check, focus snapshot,
 * window look-up, focus cross-check, then a `Walk` that recurses from the window. Each stage needs
 * the one before it, and the early returns leave the later parts of the reading at their defaults.
 * A failed attribute or child read costs detail in the result but does not end the reading.
 */
#include "engine/mail/MailStructureReader.hpp"

#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"

#include <algorithm>
#include <limits>

namespace kestrova::MailStructureReader {

using platform::AXElement;

namespace {

/// One walk of the window's tree, bounded by node count, depth, width and a deadline.
class Walk {
public:
    Walk(platform::Accessibility& ax, const platform::Clock& clock)
        : ax_(ax), clock_(clock), deadline_(now() + walkSpan) {}

    // Copies the tree depth first, parent before children. `count_` and `truncated_` belong to the
    // whole walk, so one large branch uses up the allowance of the branches after it.
    AXStructureNode node(const AXElement& element, int depth) {
        ++count_;
        ax_.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
        // The count is read apart from the children, so a node still reports its full width when
        // the copy is cut. A list of 500 rows gives `childCount` 500 but no more than 60 child
        // nodes.
        const auto counted = ax_.attributeValueCount(element, "AXChildren");
        // Clamping comes before the cast so that a huge count cannot wrap. A failed or negative
        // count becomes 0, which also keeps the children from being read below.
        const int childCount = counted.error == platform::AXErrorCode::success
                                   ? static_cast<int>(std::clamp<std::int64_t>(
                                         counted.value, 0, std::numeric_limits<int>::max()))
                                   : 0;
        AXAttributes facts;
        try {
            facts = AX::attributes(ax_, element, {"AXRole", "AXSubrole", "AXIdentifier"});
        } catch (const AXFailure&) {
            // An element whose attributes cannot be read stays in the copy with its count but
            // without children. The caller's loop goes on to its siblings.
            return AXStructureNode(std::nullopt, std::nullopt, std::nullopt, childCount, {}, true);
        }
        std::vector<AXStructureNode> children;
        // A node at depth 13 still gets its children. Those sit at depth 14 and carry only their
        // `childCount`.
        if (depth < maxDepth && childCount > 0) {
            for (const AXElement& child : childrenOf(element)) {
                // Checked before each child, so the window itself is read whatever the limits say.
                // Once a limit is hit, every enclosing loop stops at its next child too. A tree of
                // exactly 3000 nodes is not marked truncated; a further child is needed for that.
                // Cuts by depth or width do not set the flag.
                if (count_ >= maxNodes || !(now() < deadline_)) {
                    truncated_ = true;
                    break;
                }
                children.push_back(node(child, depth + 1));
            }
        }
        return AXStructureNode(facts.string("AXRole"), facts.string("AXSubrole"),
                               facts.string("AXIdentifier"), childCount, std::move(children));
    }

    bool truncated() const { return truncated_; }

private:
    std::vector<AXElement> childrenOf(const AXElement& element) {
        try {
            return AX::children(ax_, element, maxChildren, false);
        } catch (const AXFailure&) {
            return {};
        }
    }
    AbsoluteTime now() const { return clock_.now(); }

    platform::Accessibility& ax_;
    const platform::Clock& clock_;
    // Initialised through `now()`, which reads `clock_`, so it must stay declared after `clock_`.
    AbsoluteTime deadline_;
    int count_ = 0;
    bool truncated_ = false;
};

/// "AXFocused" of `element` when it reads as a Boolean.
std::optional<bool> claimsFocus(platform::Accessibility& ax, const AXElement& element) {
    ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    try {
        const auto value = AX::attribute(ax, element, "AXFocused");
        // A missing value and one of another type both end as nothing, so false means that the
        // element itself answered false.
        const bool* focused = value ? value->as<bool>() : nullptr;
        return focused ? std::optional(*focused) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

/// Whether walking up from `element` meets a window before the application; nothing when a read
/// on the way fails.
std::optional<bool> reachesWindow(platform::Accessibility& ax, const AXElement& element) {
    AXElement current = element;
    // The element itself is looked at first, so a window counts as reaching a window. The cap ends
    // the climb if parents form a loop; after 40 elements the answer is false.
    for (int looked = 0; looked < maxAncestors; ++looked) {
        ax.setMessagingTimeout(current, AXTimings::readTimeout.inSecondsFloat());
        AXAttributes facts;
        try {
            facts = AX::attributes(ax, current, {"AXRole", "AXParent"});
        } catch (const AXFailure&) {
            return std::nullopt;
        }
        const auto role = facts.string("AXRole");
        if (role == "AXWindow") {
            return true;
        }
        if (role == "AXApplication") {
            return false;
        }
        const auto parent = facts.element("AXParent");
        if (!parent) {
            return false;
        }
        current = *parent;
    }
    return false;
}

std::optional<AXElement> focusedElement(platform::Accessibility& ax, std::int32_t pid) {
    const AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, AXTimings::readTimeout.inSecondsFloat());
    try {
        const auto value = AX::attribute(ax, app, "AXFocusedUIElement");
        const AXElement* element = value ? value->as<AXElement>() : nullptr;
        return element ? std::optional(*element) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

FocusCrossCheck focusCheck(platform::Accessibility& ax, std::int32_t pid, const AXElement& window,
                           MailFocus& focus) {
    FocusCrossCheck check;
    const auto focused = focusedElement(ax, pid);
    const auto search = focus.messageListSearch(window, AXTimings::readTimeout, false, listSearchBudget);
    if (focused) {
        // Both answers stay unset when no focused element was read, which keeps that case apart
        // from an element that denies having focus.
        check.focusedClaimsFocus = claimsFocus(ax, *focused);
        check.focusedReachesWindow = reachesWindow(ax, *focused);
    }
    if (const auto* found = std::get_if<MailFocus::Found>(&search)) {
        check.hasMessageList = true;
        check.messageListClaimsFocus = claimsFocus(ax, found->list);
    }
    return check;
}

} // namespace

MailStructureReading read(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid) {
    MailFocus focus(ax, clock);
    return read(ax, clock, pid, focus);
}

MailStructureReading read(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid,
                          MailFocus& focus) {
    MailStructureReading reading;
    if (!ax.isProcessTrusted(false)) {
        reading.status = MailStructureReading::Status::accessibilityNotGranted;
        return reading;
    }
    // Taken before the window look-up, so a reading that ends with `noFocusedWindow` still carries
    // the snapshot.
    reading.focus = focus.snapshot(pid, AXTimings::readTimeout);
    const auto window = focus.focusedWindow(pid, AXTimings::readTimeout);
    if (!window) {
        reading.status = MailStructureReading::Status::noFocusedWindow;
        return reading;
    }
    reading.focusCheck = focusCheck(ax, pid, *window, focus);
    // The walk's eight seconds start at construction. Building it after the focus check keeps the
    // list search from using up that time.
    Walk walk(ax, clock);
    reading.window = walk.node(*window, 0);
    reading.truncated = walk.truncated();
    reading.status = MailStructureReading::Status::read;
    return reading;
}

} // namespace kestrova::MailStructureReader
