// The compose-window reads of the Mail port: the header fields before Send and one look at the
// window after it.

#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXRoleName.hpp"
#include "engine/accessibility/AXSearch.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/AXMailPort.hpp"

#include <algorithm>
#include <utility>

namespace kestrova {

using platform::AXElement;
using platform::AXValue;
namespace code = platform::AXErrorCode;

namespace {

/// Time left below which a header search does not start and a token is not read.
constexpr Duration fieldTimeFloor = Duration::seconds(0.01);
constexpr std::size_t maxFieldElements = 3000;
constexpr int maxFieldDepth = 8;
constexpr int maxFieldChildren = 200;
// Caps the children read from one field, so children that are not recipient tokens use it up as
// well.
constexpr int maxTokens = 100;
constexpr int maxWindowsSeen = 50;
constexpr int maxWindowChildren = 200;

const std::vector<std::string> fieldAttributes{"AXRole", "AXIdentifier"};
const std::vector<std::string> tokenAttributes{"AXSubrole", "AXValue"};

} // namespace

// The subject, To and Cc searches share one deadline in that order, so when time runs short the Cc
// field is the first to be lost. Fields that were not reached are simply absent from the answer.
ComposeHeaders AXMailPort::composeHeaders(const std::shared_ptr<MailNode>& window, Duration budget) {
    const AXElement& element = elementOf(window);
    const AbsoluteTime deadline = access_.now() + budget;
    access_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());

    ComposeHeaders headers;
    if (const auto subject = field(element, std::string(SendAndArchive::subjectFieldIdentifier), deadline)) {
        headers.subject = stringValue(*subject, "AXValue");
    }
    // Steps in when the field was not found or gave no string. An empty subject counts as read and
    // is not replaced by the window title.
    if (!headers.subject) {
        headers.subject = stringValue(element, "AXTitle");
    }
    std::vector<std::string> recipients;
    for (const std::string_view identifier :
         {SendAndArchive::toFieldIdentifier, SendAndArchive::ccFieldIdentifier}) {
        const std::optional<AXElement> found = field(element, std::string(identifier), deadline);
        if (!found) {
            continue;
        }
        if (auto text = stringValue(*found, "AXValue")) {
            recipients.push_back(std::move(*text));
        }
        appendTokens(*found, deadline, headers.recipientTokens);
    }
    // Recipients are set once either kind of text was read. A To field with no string value but
    // two tokens gives an empty recipients list and two tokens, which differs from recipients left
    // unset because nothing could be read.
    if (!recipients.empty() || !headers.recipientTokens.empty()) {
        headers.recipients = std::move(recipients);
    }
    return headers;
}

std::optional<AXElement> AXMailPort::field(const AXElement& window, const std::string& identifier,
                                           AbsoluteTime deadline) {
    // With 10 ms or less to go the search is not begun, and the field counts as not found.
    if (deadline.since(access_.now()) <= fieldTimeFloor) {
        return std::nullopt;
    }
    const AX::SearchLimits limits{
        .budget = AXBudget{deadline, AXTimings::readTimeout, AXTimings::callFloor,
                           [this] { return access_.now(); }},
        .maxElements = maxFieldElements,
        .maxDepth = maxFieldDepth,
        .maxChildren = maxFieldChildren,
        .attributes = fieldAttributes,
    };
    const std::optional<AXElement> found =
        AX::find(access_.ax, window, limits, [&](const AXElement&, int depth, const AXAttributes& facts) {
            // The depth test keeps the window itself from matching, so the answer lies below it.
            if (depth >= 1 && facts.string("AXIdentifier") == identifier) {
                return AX::SearchStep::found;
            }
            // The message body is never searched.
            return facts.string("AXRole") == "AXWebArea" ? AX::SearchStep::passOver : AX::SearchStep::descend;
        });
    // The callers read the field straight away, and stringValue relies on a time-out set
    // beforehand.
    if (found) {
        access_.ax.setMessagingTimeout(*found, AXTimings::readTimeout.inSecondsFloat());
    }
    return found;
}

// Adds to the tokens already gathered, so those of To come before those of Cc. A child that fails
// or has no string value is passed over and the rest are still tried; once time is short the
// remaining children are skipped and the tokens read so far are kept.
void AXMailPort::appendTokens(const AXElement& field, AbsoluteTime deadline,
                              std::vector<std::string>& tokens) {
    std::vector<AXElement> children;
    try {
        children = AX::children(access_.ax, field, maxTokens, false);
    } catch (const AXFailure&) {
        return;
    }
    for (const AXElement& child : children) {
        if (deadline.since(access_.now()) <= fieldTimeFloor) {
            continue;
        }
        access_.ax.setMessagingTimeout(child, AXTimings::readTimeout.inSecondsFloat());
        try {
            const AXAttributes facts = AX::attributes(access_.ax, child, tokenAttributes);
            if (facts.string("AXSubrole") != SendAndArchive::recipientTokenSubrole) {
                continue;
            }
            if (auto text = facts.string("AXValue")) {
                tokens.push_back(std::move(*text));
            }
        } catch (const AXFailure&) {
        }
    }
}

SendAndArchive::CloseLook AXMailPort::closeLook(const std::shared_ptr<MailNode>& window) {
    using SendAndArchive::CloseLook;
    const AXElement& element = elementOf(window);
    access_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    try {
        // The role itself is not used; the read is a probe. An invalid element means the window is
        // gone, while other errors, such as a time-out, leave it open so that a slow Mail is not
        // taken for a sent message.
        AX::attribute(access_.ax, element, "AXRole");
    } catch (const AXFailure& failure) {
        return failure.code == code::invalidUIElement ? CloseLook::gone : CloseLook::open;
    }
    try {
        const std::vector<AXElement> windows = AX::elements(access_.ax, app_, "AXWindows", maxWindowsSeen);
        // An element may still answer after its window has left the screen, so the window must
        // also be in the application's list.
        if (std::find(windows.begin(), windows.end(), element) == windows.end()) {
            return CloseLook::gone;
        }
    } catch (const AXFailure&) {
        // The window list tells nothing this time; the window counts as still there.
    }
    return showsSheet(element) ? CloseLook::sheet : CloseLook::open;
}

// Looks in two places: for a sheet among the window's own children, then for a separate modal
// window that has taken the focus. If the children cannot be read, the loop has nothing to do and
// the second check still decides.
bool AXMailPort::showsSheet(const AXElement& window) {
    std::vector<AXElement> children;
    try {
        children = AX::children(access_.ax, window, maxWindowChildren, false);
    } catch (const AXFailure&) {
    }
    for (const AXElement& child : children) {
        access_.ax.setMessagingTimeout(child, AXTimings::readTimeout.inSecondsFloat());
        if (stringValue(child, "AXRole") == "AXSheet") {
            return true;
        }
    }
    std::optional<AXElement> focused;
    try {
        const std::optional<AXValue> value = AX::attribute(access_.ax, app_, "AXFocusedWindow");
        const AXElement* element = value ? value->as<AXElement>() : nullptr;
        focused = element ? std::optional<AXElement>(*element) : std::nullopt;
    } catch (const AXFailure&) {
        return false;
    }
    // Focus on the compose window itself means no other window is in front of it asking something.
    if (!focused || *focused == window) {
        return false;
    }
    access_.ax.setMessagingTimeout(*focused, AXTimings::readTimeout.inSecondsFloat());
    const std::optional<std::string> subrole = stringValue(*focused, "AXSubrole");
    return subrole && AXRoleName::modalWindowSubroles().contains(*subrole);
}

} // namespace kestrova
