#pragma once

// The workspace port: running applications, activation, the launch, activation and termination
// notices, VoiceOver's state, and the screens.

#include "platform/dispatch/Subscription.hpp"
#include "platform/dispatch/WorkQueue.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

struct RunningApplication {
    std::int32_t pid = 0;
    std::string bundleIdentifier;
    /// Where the application's bundle lies; empty when unknown.
    std::string bundleLocation;
    bool isTerminated = false;

    bool operator==(const RunningApplication&) const = default;
};

/// A screen's frame in the window server's coordinates, origin at the top left of the primary
/// screen.
struct ScreenFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ScreenFrame&) const = default;
};

enum class ApplicationNotice { launched, activated, terminated };

class Workspace {
public:
    using ApplicationHandler = std::function<void(const RunningApplication& application)>;

    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    /// The running applications with this bundle identifier.
    virtual std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) = 0;
    virtual std::optional<RunningApplication> runningApplication(std::int32_t pid) = 0;
    /// Brings the application to the front; false when it is not running.
    virtual bool activate(std::int32_t pid) = 0;
    /// Calls `handler` on `queue` with each application the notice is about.
    [[nodiscard]] virtual Subscription observe(ApplicationNotice notice, std::shared_ptr<WorkQueue> queue,
                                               ApplicationHandler handler) = 0;

    virtual bool isVoiceOverEnabled() = 0;
    /// Calls `changed` on whichever thread VoiceOver's state changed; the subscriber moves the
    /// work where it belongs.
    [[nodiscard]] virtual Subscription observeVoiceOver(std::function<void()> changed) = 0;

    /// The screens, the primary one first.
    virtual std::vector<ScreenFrame> screens() = 0;
};

} // namespace kestrova::platform
