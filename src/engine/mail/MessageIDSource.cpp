/*
 * Reads the messages selected in Mail with an AppleScript and adds the number of selected rows,
 * taken separately through Accessibility. `readSelection` first makes sure that Mail is running,
 * then takes the count, then runs the script, whose reply `read` turns into messages. The two
 * results are independent: a missing count does not stop the script, and a script error does not
 * discard the count.
 */
#include "engine/mail/MessageIDSource.hpp"

#include "core/mail/MessageIdScript.hpp"
#include "engine/accessibility/AXTimings.hpp"

#include <limits>

namespace kestrova {

using platform::AppleEventDate;
using platform::AppleEventDescriptor;
using platform::AppleScriptError;

namespace {

std::optional<double> dateIn(const AppleEventDescriptor& descriptor) {
    // The type code is four characters long, so its trailing space matters. The code and the
    // stored value must both say date.
    const auto* date = descriptor.type == "ldt " ? std::get_if<AppleEventDate>(&descriptor.value) : nullptr;
    return date ? std::optional(date->seconds) : std::nullopt;
}

MessageIDRead forError(const AppleScriptError& error) {
    const auto number = error.number;
    // The range is checked before the cast, which could otherwise wrap a large number into a
    // genuine error code: 4294965553 would become -1743.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
        return MessageIDRead::failed();
    }
    return MessageIDRead::forAppleScriptError(static_cast<int>(*number));
}

} // namespace

const std::string& AppleScriptMessageIDSource::source() {
    return MessageIdScript::source();
}

AppleScriptMessageIDSource::AppleScriptMessageIDSource(platform::Accessibility& ax,
                                                       const platform::Clock& clock,
                                                       platform::Workspace& workspace,
                                                       platform::AppleScript& scripts)
    : ax_(ax), workspace_(workspace), scripts_(scripts), focus_(ax, clock) {}

MessageSelectionRead AppleScriptMessageIDSource::readSelection() {
    const auto running = workspace_.runningApplications(std::string(mailBundleIdentifier));
    if (running.empty()) {
        return {MessageIDRead::mailNotRunning(), std::nullopt};
    }
    // The count comes first, so that it shows the selection the script is about to read.
    const std::optional<int> count = selectedRowCount(running.front().pid);
    return {runScript(), count};
}

// Nothing means that the count could not be had, whereas 0 is a real answer: the list was found
// and no row is selected.
std::optional<int> AppleScriptMessageIDSource::selectedRowCount(std::int32_t pid) {
    const auto window = focus_.focusedWindow(pid, AXTimings::readTimeout);
    if (!window) {
        return std::nullopt;
    }
    const auto search = focus_.messageListSearch(*window, AXTimings::readTimeout, false, listSearchBudget);
    const auto* found = std::get_if<MailFocus::Found>(&search);
    if (!found) {
        return std::nullopt;
    }
    ax_.setMessagingTimeout(found->list, AXTimings::readTimeout.inSecondsFloat());
    const auto count = ax_.attributeValueCount(found->list, "AXSelectedRows");
    if (count.error != platform::AXErrorCode::success || count.value < 0 ||
        count.value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(count.value);
}

MessageIDRead AppleScriptMessageIDSource::runScript() {
    const platform::AppleScriptReply reply = scripts_.run(source());
    if (const auto* error = std::get_if<AppleScriptError>(&reply)) {
        return forError(*error);
    }
    return read(std::get<AppleEventDescriptor>(reply));
}

// All or nothing: one malformed item fails the whole reply, so a caller never takes part of a
// selection for all of it. An empty list is valid and gives no messages.
MessageIDRead AppleScriptMessageIDSource::read(const AppleEventDescriptor& reply) {
    const auto* items = reply.items();
    if (!items) {
        return MessageIDRead::failed();
    }
    std::vector<SelectedMessage> messages;
    messages.reserve(items->size());
    for (const AppleEventDescriptor& item : *items) {
        const auto* fields = item.items();
        const std::string* messageID = fields && !fields->empty() ? fields->front().string() : nullptr;
        if (!messageID) {
            return MessageIDRead::failed();
        }
        // The date is optional, unlike the identifier. A missing second field, or one that is not
        // a date, leaves the message without a date.
        const std::optional<double> date = fields->size() >= 2 ? dateIn((*fields)[1]) : std::nullopt;
        messages.push_back(SelectedMessage{*messageID, date});
    }
    return MessageIDRead::messages(std::move(messages));
}

} // namespace kestrova
