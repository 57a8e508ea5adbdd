#pragma once

// The simulated Mail's side of AppleScript and of the Automation permission. It answers the
// Message-ID script, and the handlers of Unsubscribe & Block's script, by their exact texts and
// fails every other script: -600 while Mail is not running (without launching it), -1743 or -1744
// while Automation is refused or undecided, and an Apple-event time-out (-1712) while Mail is set
// to be too slow.

#include "platform/automation/AppleScript.hpp"
#include "platform/automation/AutomationPermissions.hpp"
#include "platform/automation/ScriptObject.hpp"
#include "platform/clock/Clock.hpp"
#include "sim/mail/MailModel.hpp"

#include <atomic>
#include <cstdint>

namespace kestrova::sim {

class MailScripts final : public platform::AppleScript, public platform::AutomationPermissions {
public:
    /// The error number of a script whose text the simulated Mail does not know.
    static constexpr std::int64_t unknownScript = -2740;
    static constexpr std::int64_t timedOut = -1712;

    /// `model` must outlive the scripts, and so must `clock`, which dates "current date"; without
    /// one every sent message counts as recent.
    explicit MailScripts(const MailModel& model, const platform::Clock* clock = nullptr);

    /// The permission state a question would find; an undecided one asked becomes `answer`.
    void setAutomation(std::int32_t status, std::int32_t answer = platform::AutomationStatus::granted);
    void setTimesOut(bool timesOut);

    platform::AppleScriptReply run(const std::string& source) override;
    std::unique_ptr<platform::ScriptObject> makeScript(const std::string& source) override;
    std::int32_t determine(const std::string& bundleIdentifier, bool askUser) override;

private:
    class Script;

    /// The error Mail answers any script with in `state`, before it reads anything.
    std::optional<platform::AppleScriptError> refusal(const MailState& state) const;
    platform::AppleEventDescriptor selection(const MailState& state) const;

    const MailModel& model_;
    const platform::Clock* clock_;
    std::atomic<std::int32_t> automation_{platform::AutomationStatus::granted};
    std::atomic<std::int32_t> answer_{platform::AutomationStatus::granted};
    std::atomic<bool> timesOut_{false};
};

} // namespace kestrova::sim
