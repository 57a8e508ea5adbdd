/*
 * Answers a script's handler calls from the simulated Mail's state. `answer` takes the handler's
 * name from the event and passes on to one of three readers, which build lists of descriptors or
 * return an AppleScript error. Two of them share the sender list of the front viewer's selection;
 * the third matches given addresses against the recipients of sent mail.
 */
#include "sim/mail/MailSenderScript.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace kestrova::sim::MailSenderScript {

namespace {

using platform::AppleEventDescriptor;
using platform::AppleScriptError;

/// How far back the script looks in the Sent mailbox: 730 days.
constexpr double sentCutoff = 730.0 * 86400.0;

// Searches from the front of the window list, so compose, message and dialog windows ahead of a
// viewer are passed over. Null when no viewer is open.
const MailViewer* frontViewer(const MailState& state) {
    for (const MailWindow& window : state.windows) {
        if (const auto* viewer = std::get_if<MailViewer>(&window.content)) {
            return viewer;
        }
    }
    return nullptr;
}

/// Mail's sender text of a message: the name, then the address in angle brackets; nothing for a
/// message whose sender Mail cannot read, which it has no address for.
std::optional<std::string> senderText(const MailMessage& message) {
    if (message.address.empty()) {
        return std::nullopt;
    }
    return fmt::format("{} <{}>", message.sender, message.address);
}

/// The sender texts of the front viewer's selected messages, in selection order, as one list; or
/// the error Mail raises when there is no viewer or it cannot read a sender.
platform::AppleScriptReply selectedSenders(const MailState& state) {
    const MailViewer* viewer = frontViewer(state);
    if (!viewer) {
        return AppleScriptError{noSuchObject, "Can't get front message viewer."};
    }
    AppleEventDescriptor::List senders;
    // An identifier without a message in the state is skipped, while a message without an address
    // fails the whole reply. Two selected messages from one sender give two entries.
    for (const std::string& messageId : viewer->selection) {
        if (const MailMessage* message = state.message(messageId)) {
            const std::optional<std::string> sender = senderText(*message);
            if (!sender) {
                return AppleScriptError{noSuchObject, "Can't get sender of message."};
            }
            senders.push_back(AppleEventDescriptor::text(*sender));
        }
    }
    return AppleEventDescriptor::list(std::move(senders));
}

// Answers three items: the sender texts, one address list per account, and the integer 1. An error
// from the senders is passed on unchanged.
platform::AppleScriptReply readSelection(const MailState& state) {
    platform::AppleScriptReply senders = selectedSenders(state);
    if (std::holds_alternative<AppleScriptError>(senders)) {
        return senders;
    }
    AppleEventDescriptor::List mine;
    for (const MailAccount& account : state.accounts) {
        AppleEventDescriptor::List addresses;
        for (const std::string& address : account.addresses) {
            addresses.push_back(AppleEventDescriptor::text(address));
        }
        mine.push_back(AppleEventDescriptor::list(std::move(addresses)));
    }
    return AppleEventDescriptor::list({std::get<AppleEventDescriptor>(std::move(senders)),
                                       AppleEventDescriptor::list(std::move(mine)),
                                       AppleEventDescriptor::integer(1)});
}

/// AppleScript's `contains` of a text list: equal ignoring case, as its text comparisons are.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::ranges::any_of(texts,
                               [&](const std::string& one) { return text::equalsIgnoringCase(one, text); });
}

// Answers which wanted addresses the sent mail went to, without repeats and in the order found.
// The spelling is the sent message's, not the caller's.
platform::AppleScriptReply correspondents(const MailState& state, const platform::AppleEvent& event,
                                          std::optional<double> now) {
    const auto direct = event.parameters.find("----");
    const auto* arguments = direct == event.parameters.end() ? nullptr : direct->second.items();
    // The direct parameter is the argument list and has to hold exactly one argument, itself a
    // list, so the addresses arrive wrapped twice. A missing parameter, a plain text or two
    // arguments end in badParameter.
    const auto* wantedList = arguments && arguments->size() == 1 ? arguments->front().items() : nullptr;
    if (!wantedList) {
        return AppleScriptError{badParameter, "The handler takes one list."};
    }
    std::vector<std::string> wanted;
    // Items that are not text are dropped without an error.
    for (const AppleEventDescriptor& item : *wantedList) {
        if (const std::string* text = item.string()) {
            wanted.push_back(*text);
        }
    }
    std::vector<const MailMessage*> recent;
    for (const MailMessage& message : state.messages) {
        // The last name of the mailbox path decides, so the Sent mailbox of any account counts.
        // With `now` at 1,700,000,000 the cutoff is 1,636,928,000, and a message dated exactly
        // then is left out.
        if (!message.mailbox.empty() && message.mailbox.back() == "Sent" &&
            (!now || message.date > *now - sentCutoff)) {
            recent.push_back(&message);
        }
    }
    std::vector<std::string> found;
    const auto collect = [&](const std::vector<std::string>& addresses) {
        for (const std::string& address : addresses) {
            if (contains(wanted, address) && !contains(found, address)) {
                found.push_back(address);
            }
        }
    };
    for (const MailMessage* message : recent) {
        collect(message->to);
    }
    // A second pass over the messages, so that To matches from the whole mailbox come before the
    // first Cc match.
    for (const MailMessage* message : recent) {
        collect(message->cc);
    }
    AppleEventDescriptor::List answer;
    for (const std::string& address : found) {
        answer.push_back(AppleEventDescriptor::text(address));
    }
    return AppleEventDescriptor::list(std::move(answer));
}

} // namespace

platform::AppleScriptReply answer(const MailState& state, const platform::AppleEvent& event,
                                  std::optional<double> now) {
    const auto name = event.parameters.find("snam");
    const std::string* handler = name == event.parameters.end() ? nullptr : name->second.string();
    // The handler's name has to be a text under `snam`. It is compared exactly below, so a name in
    // another case gets the "no such handler" error.
    if (event.eventClass != "ascr" || event.eventID != "psbr" || !handler) {
        return AppleScriptError{notUnderstood, "The script doesn't understand the event."};
    }
    if (*handler == "readselection") {
        return readSelection(state);
    }
    if (*handler == "correspondents") {
        return correspondents(state, event, now);
    }
    if (*handler == "selectedsenders") {
        return selectedSenders(state);
    }
    return AppleScriptError{notUnderstood, "The script has no such handler."};
}

} // namespace kestrova::sim::MailSenderScript
