#pragma once

// The simulated Mail's side of AppleScript and of the Automation permission. It answers the
// Message-ID script by its exact text and fails every other script: -600 while Mail is not
// running (without launching it), -1743 or -1744 while Automation is refused or undecided, and
// an Apple-event time-out (-1712) while Mail is set to be too slow.

#include "platform/automation/AppleScript.hpp"
#include "platform/automation/AutomationPermissions.hpp"
#include "sim/mail/MailModel.hpp"

#include <atomic>
#include <cstdint>

namespace kestrova::sim {

class MailScripts final : public platform::AppleScript, public platform::AutomationPermissions {
public:
    /// The error number of a script whose text the simulated Mail does not know.
    static constexpr std::int64_t unknownScript = -2740;
    static constexpr std::int64_t timedOut = -1712;

    /// `model` must outlive the scripts.
    explicit MailScripts(const MailModel& model);

    /// The permission state a question would find; an undecided one asked becomes `answer`.
    void setAutomation(std::int32_t status, std::int32_t answer = platform::AutomationStatus::granted);
    void setTimesOut(bool timesOut);

    platform::AppleScriptReply run(const std::string& source) override;
    platform::AppleScriptReply
    callHandler(const std::string& source, const std::string& handler,
                const std::vector<platform::AppleEventDescriptor>& parameters) override;
    std::int32_t determine(const std::string& bundleIdentifier, bool askUser) override;

private:
    platform::AppleEventDescriptor selection(const MailState& state) const;

    const MailModel& model_;
    std::atomic<std::int32_t> automation_{platform::AutomationStatus::granted};
    std::atomic<std::int32_t> answer_{platform::AutomationStatus::granted};
    std::atomic<bool> timesOut_{false};
};

} // namespace kestrova::sim
