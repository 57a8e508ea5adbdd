#pragma once

// The Automation-permission port: whether this process may send Apple events to an application.

#include <cstdint>
#include <string>

namespace kestrova::platform {

namespace AutomationStatus {
inline constexpr std::int32_t granted = 0;
/// The user refused.
inline constexpr std::int32_t denied = -1743;
/// The user would have to be asked.
inline constexpr std::int32_t undecided = -1744;
/// The target is not running.
inline constexpr std::int32_t targetNotRunning = -600;
} // namespace AutomationStatus

class AutomationPermissions {
public:
    virtual ~AutomationPermissions() = default;

    /// The status of sending any Apple event to the application with `bundleIdentifier`; with
    /// `askUser`, an undecided question is put to the user first and the call waits for the answer.
    virtual std::int32_t determine(const std::string& bundleIdentifier, bool askUser) = 0;
};

} // namespace kestrova::platform
