/*
 * Looks into the reading pane of a Mail window, to count the messages it shows or to find the web
 * area that shows one. Both start from readingPaneContainer, which finds the pane by its
 * identifier without entering web areas, tables or outlines. The count then goes through the
 * container's direct children, while the web-area search goes deeper and asks isShownMessage about
 * each web area it meets. Without a container both answer nothing.
 */
#include "core/commands/ConversationRouting.hpp"
#include "core/mail/MailLayout.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXRoleName.hpp"
#include "engine/accessibility/AXSearch.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailFocus.hpp"

#include <algorithm>

namespace kestrova {

using platform::AXElement;

namespace {

const std::vector<std::string> containerSearchAttributes{"AXRole", "AXIdentifier"};
const std::vector<std::string> webAreaAttributes{"AXRole", "AXEditableAncestor", "AXEditable"};

/// The message bodies, the message list and the sidebar: never the way to the reading pane.
const std::set<std::string>& rolesAroundPane() {
    static const std::set<std::string> roles{"AXWebArea", "AXTable", "AXOutline"};
    return roles;
}

/// Runs a read, answering nothing when it fails.
template <typename Read> auto attempt(Read read) -> std::optional<decltype(read())> {
    // Catches AXFailure alone; any other exception goes on to the caller.
    try {
        return read();
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<AXElement> MailFocus::readingPaneContainer(const AXElement& window, Duration timeout,
                                                         Duration span) {
    const AX::SearchLimits limits{
        .budget = AXBudget{now() + span, timeout, AXTimings::callFloor, [this] { return now(); }},
        .maxElements = maxPaneContainerElements,
        .maxDepth = maxPaneContainerDepth,
        .maxChildren = maxPaneChildren,
        .attributes = containerSearchAttributes,
    };
    return AX::find(ax_, window, limits, [](const AXElement&, int depth, const AXAttributes& facts) {
        // The window itself, at depth 0, is not accepted as the container.
        if (depth >= 1 && facts.string("AXIdentifier") == MailLayout::readingPaneContainerIdentifier) {
            return AX::SearchStep::found;
        }
        const std::optional<std::string> role = facts.string("AXRole");
        return role && rolesAroundPane().contains(*role) ? AX::SearchStep::passOver : AX::SearchStep::descend;
    });
}

std::optional<int> MailFocus::readingPaneMessageCount(std::int32_t pid, Duration timeout, Duration budget) {
    // The clock starts before the focused window is read, so that read and the container search
    // use up time the loop below would otherwise have.
    const AbsoluteTime deadline = now() + budget;
    const std::optional<AXElement> window = focusedWindow(pid, timeout);
    const std::optional<AXElement> container =
        window ? readingPaneContainer(*window, timeout, budget) : std::nullopt;
    if (!container) {
        return std::nullopt;
    }
    ax_.setMessagingTimeout(*container, timeout.inSecondsFloat());
    const auto children = attempt([&] { return AX::children(ax_, *container, maxPaneChildren, false); });
    if (!children) {
        return std::nullopt;
    }
    int count = 0;
    for (const AXElement& child : *children) {
        const Duration left = deadline.since(now());
        // Running out of time drops the count so far. Two messages counted with children still
        // unread might really be five, and the caller could not tell.
        if (!(left > AXTimings::callFloor)) {
            return std::nullopt;
        }
        ax_.setMessagingTimeout(child, std::min(left, timeout).inSecondsFloat());
        // An identifier that fails to be read or is not text adds nothing and does not end the
        // count. With five children of which three carry the message view's identifier the answer
        // is 3; with none that do it is 0, which differs from nothing.
        const platform::AXValueAnswer identifier = ax_.copyAttributeValue(child, "AXIdentifier");
        const std::string* text = identifier.error == platform::AXErrorCode::success && identifier.value
                                      ? identifier.value->as<std::string>()
                                      : nullptr;
        count += text && *text == ConversationRouting::messageViewIdentifier ? 1 : 0;
    }
    return count;
}

bool MailFocus::isShownMessage(const AXElement& webArea, const AXAttributes& facts) {
    // An editability that cannot be read counts as editable: a draft's body is never the message.
    const bool editable = facts.values.contains("AXEditableAncestor") ||
                          facts.failed.contains("AXEditableAncestor") ||
                          facts.failed.contains("AXEditable") || facts.boolean("AXEditable") == true;
    if (editable) {
        return false;
    }
    // This takes a further call to Mail, so it is made only when the attributes already read raise
    // no objection.
    const auto settable = attempt([&] { return AX::isSettable(ax_, webArea, "AXValue"); });
    // A failed call leaves `settable` empty, which does not equal false, so the web area is turned
    // down.
    return settable == false;
}

std::optional<AXElement> MailFocus::readingPaneWebArea(const AXElement& window, Duration timeout,
                                                       Duration budget) {
    // Covers both searches: if finding the container takes 0.3 s of a 1 s budget, 0.7 s is left
    // for the web area.
    const AbsoluteTime deadline = now() + budget;
    const std::optional<AXElement> container = readingPaneContainer(window, timeout, budget);
    if (!container) {
        return std::nullopt;
    }
    const AX::SearchLimits limits{
        .budget = AXBudget{deadline, timeout, AXTimings::callFloor, [this] { return now(); }},
        .maxElements = maxWebAreaElements,
        .maxDepth = maxWebAreaDepth,
        .maxChildren = maxPaneChildren,
        .attributes = webAreaAttributes,
    };
    return AX::find(
        ax_, *container, limits, [this](const AXElement& element, int, const AXAttributes& facts) {
            const std::optional<std::string> role = facts.string("AXRole");
            if (role == "AXWebArea") {
                // A web area that is turned down is not entered, so one nested inside a draft's
                // body is not found either.
                return isShownMessage(element, facts) ? AX::SearchStep::found : AX::SearchStep::passOver;
            }
            // Text entries are passed over whole; an element of any other role, or of none, is
            // searched further down.
            return role && AXRoleName::textEntryRoles().contains(*role) ? AX::SearchStep::passOver
                                                                        : AX::SearchStep::descend;
        });
}

} // namespace kestrova
