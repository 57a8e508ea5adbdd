#include "core/commands/ConversationRouting.hpp"
#include "core/mail/MailLayout.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXRoleName.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailFocus.hpp"

#include <algorithm>
#include <deque>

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

float timeoutWithin(double left, float timeout) {
    return static_cast<float>(std::min(left, static_cast<double>(timeout)));
}

/// Runs a read, answering nothing when it fails.
template <typename Read> auto attempt(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<AXElement> MailFocus::readingPaneContainer(const AXElement& window, float timeout,
                                                         double span) {
    const double deadline = now() + span;
    std::deque<std::pair<AXElement, int>> queue{{window, 0}};
    for (std::size_t taken = 0; !queue.empty(); ++taken) {
        const double left = deadline - now();
        if (taken >= maxPaneContainerElements || !(left > AXTimings::callFloor.inSeconds())) {
            return std::nullopt;
        }
        const AXElement element = std::move(queue.front().first);
        const int depth = queue.front().second;
        queue.pop_front();
        ax_.setMessagingTimeout(element, timeoutWithin(left, timeout));
        const auto read = attempt([&] { return AX::attributes(ax_, element, containerSearchAttributes); });
        if (!read) {
            continue;
        }
        if (depth >= 1 && read->string("AXIdentifier") == MailLayout::readingPaneContainerIdentifier) {
            return element;
        }
        const std::optional<std::string> role = read->string("AXRole");
        if (depth >= maxPaneContainerDepth || (role && rolesAroundPane().contains(*role))) {
            continue;
        }
        const auto children = attempt([&] { return AX::children(ax_, element, maxPaneChildren, false); });
        if (!children) {
            return std::nullopt;
        }
        for (const AXElement& child : *children) {
            queue.emplace_back(child, depth + 1);
        }
    }
    return std::nullopt;
}

std::optional<int> MailFocus::readingPaneMessageCount(std::int32_t pid, float timeout, double budget) {
    const double deadline = now() + budget;
    const std::optional<AXElement> window = focusedWindow(pid, timeout);
    const std::optional<AXElement> container =
        window ? readingPaneContainer(*window, timeout, budget) : std::nullopt;
    if (!container) {
        return std::nullopt;
    }
    ax_.setMessagingTimeout(*container, timeout);
    const auto children = attempt([&] { return AX::children(ax_, *container, maxPaneChildren, false); });
    if (!children) {
        return std::nullopt;
    }
    int count = 0;
    for (const AXElement& child : *children) {
        const double left = deadline - now();
        if (!(left > AXTimings::callFloor.inSeconds())) {
            return std::nullopt;
        }
        ax_.setMessagingTimeout(child, timeoutWithin(left, timeout));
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
    const auto settable = attempt([&] { return AX::isSettable(ax_, webArea, "AXValue"); });
    return settable == false;
}

std::optional<AXElement> MailFocus::readingPaneWebArea(const AXElement& window, float timeout,
                                                       double budget) {
    const double deadline = now() + budget;
    const std::optional<AXElement> container = readingPaneContainer(window, timeout, budget);
    if (!container) {
        return std::nullopt;
    }
    std::deque<std::pair<AXElement, int>> queue{{*container, 0}};
    for (std::size_t taken = 0; !queue.empty() && taken < maxWebAreaElements; ++taken) {
        const double left = deadline - now();
        if (!(left > AXTimings::callFloor.inSeconds())) {
            return std::nullopt;
        }
        const AXElement element = std::move(queue.front().first);
        const int depth = queue.front().second;
        queue.pop_front();
        ax_.setMessagingTimeout(element, timeoutWithin(left, timeout));
        const auto read = attempt([&] { return AX::attributes(ax_, element, webAreaAttributes); });
        if (!read) {
            continue;
        }
        const std::optional<std::string> role = read->string("AXRole");
        if (role == "AXWebArea") {
            if (isShownMessage(element, *read)) {
                return element;
            }
            continue;
        }
        if (depth >= maxWebAreaDepth || (role && AXRoleName::textEntryRoles().contains(*role))) {
            continue;
        }
        const auto children = attempt([&] { return AX::children(ax_, element, maxPaneChildren, false); });
        if (!children) {
            return std::nullopt;
        }
        for (const AXElement& child : *children) {
            queue.emplace_back(child, depth + 1);
        }
    }
    return std::nullopt;
}

} // namespace kestrova
