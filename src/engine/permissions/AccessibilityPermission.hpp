#pragma once

// Whether the system lets this process use Accessibility, the system's prompt for it, the reset of
// a stale privacy entry, and a poll that starts work as soon as trust arrives. Used on the main
// thread only.

#include "core/support/Duration.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/process/ProcessIdentity.hpp"
#include "platform/process/ProcessRunner.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class AccessibilityPermission {
public:
    /// Answers whether it could do its work.
    using Handler = std::function<bool()>;

    static constexpr Duration pollInterval = Duration::seconds(2);
    /// The system tool that resets an application's privacy entry.
    static constexpr const char* resetTool = "/usr/bin/tccutil";

    /// Every reference must outlive the object.
    AccessibilityPermission(platform::Accessibility& ax, platform::ProcessRunner& runner,
                            std::shared_ptr<platform::MainQueue> mainQueue,
                            platform::ProcessIdentity identity);
    AccessibilityPermission(const AccessibilityPermission&) = delete;
    AccessibilityPermission& operator=(const AccessibilityPermission&) = delete;

    bool isTrusted();
    /// Shows the system's prompt when the process is not trusted; the trust at the time of the call.
    bool promptOnce();
    /// Resets the program's Accessibility entry, then prompts for it anew; true when the reset ran
    /// and succeeded. Without a bundle identifier nothing runs.
    bool resetEntry();
    /// Calls `handler` as soon as the process is trusted and keeps trying every `pollInterval`
    /// until it answers true. Never calls it while the process is untrusted. Replaces any
    /// poll still running.
    void whenTrusted(Handler handler);
    bool isPolling() const { return timer_.has_value(); }

private:
    void stopPolling();

    platform::Accessibility& ax_;
    platform::ProcessRunner& runner_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    platform::ProcessIdentity identity_;
    std::optional<platform::RepeatingTimer> timer_;
};

} // namespace kestrova
