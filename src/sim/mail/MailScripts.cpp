/*
 * Answers AppleScript calls and Automation permission questions from the simulated Mail's model. A
 * script arrives either as text to run at once or as an object that is compiled and then sent
 * events; both ways compare the text first, then take one copy of the model's state, let refusal()
 * stop the call, and only then read mail. The permission status is shared: an answer given through
 * determine() decides what later scripts get.
 */
#include "sim/mail/MailScripts.hpp"

#include "core/links/UnsubscribeBlockScriptText.hpp"
#include "core/mail/MessageIdScript.hpp"
#include "sim/mail/MailSenderScript.hpp"

namespace kestrova::sim {

using platform::AppleEventDescriptor;
using platform::AppleScriptError;
namespace status = platform::AutomationStatus;

/// Unsubscribe & Block's script, which compiles only from its exact text.
class MailScripts::Script final : public platform::ScriptObject {
public:
    // Keeps a reference to its maker, so the MailScripts must outlive every script object it hands
    // out.
    Script(MailScripts& scripts, std::string source) : scripts_(scripts), source_(std::move(source)) {}

    bool compile() override { return source_ == UnsubscribeBlockScriptText::source(); }

    platform::AppleScriptReply execute(const platform::AppleEvent& event) override {
        // Compares the text again instead of remembering a compile, so an event works without an
        // earlier compile() call as long as the text is right.
        if (!compile()) {
            return AppleScriptError{unknownScript, "The script is not compiled."};
        }
        const MailState state = scripts_.model_.state();
        if (auto refused = scripts_.refusal(state)) {
            return *std::move(refused);
        }
        // Read anew for each event, so the time follows the clock between two runs of one script.
        const platform::Clock* clock = scripts_.clock_;
        return MailSenderScript::answer(
            state, event, clock ? std::optional(clock->now().secondsSince1970()) : std::nullopt);
    }

private:
    MailScripts& scripts_;
    std::string source_;
};

MailScripts::MailScripts(const MailModel& model, const platform::Clock* clock)
    : model_(model), clock_(clock) {}

void MailScripts::setAutomation(std::int32_t status, std::int32_t answer) {
    automation_ = status;
    answer_ = answer;
}

void MailScripts::setTimesOut(bool timesOut) {
    timesOut_ = timesOut;
}

platform::AppleScriptReply MailScripts::run(const std::string& source) {
    // Checked before the state, so an unknown text gets unknownScript even while Mail is not
    // running.
    if (source != MessageIdScript::source()) {
        return AppleScriptError{unknownScript, "The simulated Mail knows no such script."};
    }
    const MailState state = model_.state();
    if (auto refused = refusal(state)) {
        return *std::move(refused);
    }
    return selection(state);
}

// Accepts any text; a wrong one shows up in compile() or execute().
std::unique_ptr<platform::ScriptObject> MailScripts::makeScript(const std::string& source) {
    return std::make_unique<Script>(*this, source);
}

// The order decides which error wins: with Mail not running and permission refused, the answer is
// targetNotRunning, and a time-out appears only once permission is granted.
std::optional<AppleScriptError> MailScripts::refusal(const MailState& state) const {
    if (!state.running) {
        return AppleScriptError{status::targetNotRunning, "Mail is not running."};
    }
    // Read once, so the status compared is also the number reported, even if another thread
    // changes it meanwhile. An undecided status is refused here too, without asking.
    if (const std::int32_t automation = automation_; automation != status::granted) {
        return AppleScriptError{automation, "Not authorised to send Apple events to Mail."};
    }
    if (timesOut_) {
        return AppleScriptError{timedOut, "Mail got an error: AppleEvent timed out."};
    }
    return std::nullopt;
}

std::int32_t MailScripts::determine(const std::string& bundleIdentifier, bool askUser) {
    if (bundleIdentifier != MessageIdScript::mailBundleIdentifier || !model_.state().running) {
        return status::targetNotRunning;
    }
    // Only an undecided status is replaced. After setAutomation(undecided, granted), a call with
    // askUser false returns undecided; one with true returns granted, and scripts pass from then
    // on.
    if (askUser && automation_ == status::undecided) {
        automation_ = answer_.load();
    }
    return automation_;
}

/// Mail's selection in its order: that of the frontmost viewer or message window, whatever
/// window is in front of it.
AppleEventDescriptor MailScripts::selection(const MailState& state) const {
    std::vector<std::string> messageIds;
    // Dialogs and compose windows are passed over. The first viewer ends the search even when its
    // selection is empty, so windows behind it never fill in.
    for (const MailWindow& window : state.windows) {
        if (const auto* viewer = std::get_if<MailViewer>(&window.content)) {
            messageIds = viewer->selection;
            break;
        }
        if (const auto* shown = std::get_if<MailMessageView>(&window.content)) {
            messageIds = {shown->messageId};
            break;
        }
    }
    AppleEventDescriptor::List found;
    for (const std::string& messageId : messageIds) {
        // Ids without a message in the state are skipped, so the reply can be shorter than the
        // selection or empty. The default Mail gives one pair: the id of plan-3 and 1,780,018,000.
        if (const MailMessage* message = state.message(messageId)) {
            found.push_back(AppleEventDescriptor::list(
                {AppleEventDescriptor::text(message->messageId), AppleEventDescriptor::date(message->date)}));
        }
    }
    return AppleEventDescriptor::list(std::move(found));
}

} // namespace kestrova::sim
