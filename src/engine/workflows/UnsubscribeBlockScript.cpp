/*
 * Puts three questions to Mail by calling handlers of one compiled AppleScript, and turns the
 * descriptors that come back into plain C++ values. Each question packs its arguments as
 * descriptors, sends them through `call`, and decodes the reply with `texts` or `selection`. The
 * script object and its compiled state are shared by all three, and `call` is where a script error
 * becomes a `Failure`.
 */
#include "engine/workflows/UnsubscribeBlockScript.hpp"

#include "core/links/UnsubscribeBlockScriptText.hpp"
#include "core/support/Text.hpp"
#include "platform/automation/AutomationPermissions.hpp"

namespace kestrova {

using platform::AppleEventDescriptor;
using platform::AppleScriptError;

namespace {

namespace status = platform::AutomationStatus;
/// Mail did not answer an Apple event within its time-out.
constexpr std::int64_t eventTimedOut = -1712;

/// A call of a handler: a subroutine event of the AppleScript suite, its name under 'snam' and its
/// arguments as one list under the direct object.
platform::AppleEvent subroutineCall(std::string_view handler, AppleEventDescriptor::List arguments) {
    // AppleScript expects the name in a subroutine event in lower case, so a handler called
    // "readSelection" has to go out as "readselection".
    return {"ascr",
            "psbr",
            platform::AppleEvent::autoGenerateReturnID,
            platform::AppleEvent::anyTransactionID,
            {{"snam", AppleEventDescriptor::text(text::lowercased(handler))},
             {"----", AppleEventDescriptor::list(std::move(arguments))}}};
}

// Walks depth first and keeps the order: the list {"a", {"b", 3}, "c"} appends a, b and c, and the
// number is passed over. Empty texts are kept.
void appendTexts(const AppleEventDescriptor& descriptor, std::vector<std::string>& texts) {
    if (const std::string* text = descriptor.string()) {
        texts.push_back(*text);
    } else if (const auto* items = descriptor.items()) {
        for (const AppleEventDescriptor& item : *items) {
            appendTexts(item, texts);
        }
    }
}

} // namespace

const std::string& UnsubscribeBlockScript::source() {
    return UnsubscribeBlockScriptText::source();
}

// A refused source leaves `script_` null. Nothing is reported here; each later `call` answers
// `failed` instead.
UnsubscribeBlockScript::UnsubscribeBlockScript(platform::AppleScript& scripts)
    : script_(scripts.makeScript(source())) {}

auto UnsubscribeBlockScript::readSelection() -> Result<Selection> {
    auto answer = call(UnsubscribeBlockScriptText::readSelection, {});
    if (const auto* failed = std::get_if<Failure>(&answer)) {
        return *failed;
    }
    std::optional<Selection> read = selection(std::get<AppleEventDescriptor>(answer));
    if (!read) {
        return Failure::failed;
    }
    return *std::move(read);
}

auto UnsubscribeBlockScript::correspondents(const std::vector<std::string>& addresses)
    -> Result<std::set<std::string>> {
    AppleEventDescriptor::List wanted;
    for (const std::string& address : addresses) {
        wanted.push_back(AppleEventDescriptor::text(address));
    }
    // The addresses travel as one argument that is itself a list, so the handler gets a single
    // parameter however many there are. An empty input still sends the event, with an empty list.
    auto answer =
        call(UnsubscribeBlockScriptText::correspondents, {AppleEventDescriptor::list(std::move(wanted))});
    if (const auto* failed = std::get_if<Failure>(&answer)) {
        return *failed;
    }
    // Lower-casing before the insert merges spellings: "Ann" and "ANN" become one entry. Whoever
    // looks an address up in this set must lower-case it first.
    std::set<std::string> found;
    for (const std::string& address : texts(std::get<AppleEventDescriptor>(answer))) {
        found.insert(text::lowercased(address));
    }
    return found;
}

auto UnsubscribeBlockScript::selectedSenders() -> Result<std::vector<std::string>> {
    auto answer = call(UnsubscribeBlockScriptText::selectedSenders, {});
    if (const auto* failed = std::get_if<Failure>(&answer)) {
        return *failed;
    }
    return texts(std::get<AppleEventDescriptor>(answer));
}

auto UnsubscribeBlockScript::call(std::string_view handler, AppleEventDescriptor::List arguments)
    -> Result<AppleEventDescriptor> {
    if (!script_) {
        return Failure::failed;
    }
    // The flag is set only after a successful compile, so a failed one is tried again at the next
    // call.
    if (!compiled_) {
        if (!script_->compile()) {
            return Failure::failed;
        }
        compiled_ = true;
    }
    platform::AppleScriptReply reply = script_->execute(subroutineCall(handler, std::move(arguments)));
    if (const auto* error = std::get_if<AppleScriptError>(&reply)) {
        return failure(*error);
    }
    return std::get<AppleEventDescriptor>(std::move(reply));
}

auto UnsubscribeBlockScript::selection(const AppleEventDescriptor& answer) -> std::optional<Selection> {
    const auto* items = answer.items();
    // The count is checked first because the three items are then read by position without further
    // bounds checks.
    if (!items || items->size() != 3) {
        return std::nullopt;
    }
    const auto* senders = (*items)[0].items();
    const std::int32_t* boxes = (*items)[2].number();
    if (!senders || !boxes) {
        return std::nullopt;
    }
    // The middle item is not tested for its kind: a lone text gives one address, and a number
    // gives none.
    Selection read{{}, texts((*items)[1]), *boxes};
    for (std::size_t index = 0; index < senders->size(); ++index) {
        // A sender that is not text still takes its place, so later indexes keep Mail's numbering.
        if (const std::string* sender = (*senders)[index].string()) {
            // Numbers start at 1, so senders {"a", 7, "b"} give messages 1 and 3.
            read.messages.push_back({static_cast<int>(index) + 1, *sender});
        }
    }
    return read;
}

std::vector<std::string> UnsubscribeBlockScript::texts(const AppleEventDescriptor& answer) {
    std::vector<std::string> found;
    appendTexts(answer, found);
    return found;
}

auto UnsubscribeBlockScript::failure(const AppleScriptError& error) -> Failure {
    // An error without a number becomes 0, which matches no case and ends as `failed`.
    switch (error.number.value_or(0)) {
    case status::denied:
    case status::undecided:
        return Failure::automationDenied;
    case eventTimedOut:
        return Failure::timedOut;
    case status::targetNotRunning:
        return Failure::mailNotRunning;
    default:
        return Failure::failed;
    }
}

} // namespace kestrova
