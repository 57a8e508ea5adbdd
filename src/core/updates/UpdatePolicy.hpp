#pragma once

// The rules behind updating the application, apart from the update framework, the windows and
// the clock: the tested system versions, the channels, the feed request's parameters, the beta
// preference and when a downloaded update may be installed while the user is away.

#include "core/support/PropertyList.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

/// Reads a user-defaults value by key.
using PreferenceLookup = std::function<std::optional<PropertyList>(const std::string& key)>;

namespace TestedMacOS {
inline const std::vector<int> majorVersions{26, 27};
bool isUntested(int majorVersion);
/// "untested macOS" for a version the application was not tested on; the text names no version.
std::optional<std::string> statusLine(int majorVersion);
} // namespace TestedMacOS

namespace UpdateChannel {
inline constexpr const char* betaName = "beta";
/// Empty while beta updates are off: the default channel only.
std::set<std::string> allowedChannels(bool betaEnabled);
/// "dev", "beta" or "stable", as the feed request reports it.
std::string reportedName(bool isDebugBuild, bool betaEnabled);
} // namespace UpdateChannel

struct UpdateCheckParameters {
    std::string installID;
    std::string version;
    std::string build;
    std::string channel;

    UpdateCheckParameters(std::string installID, std::string version, std::string build, bool isDebugBuild,
                          bool receivesBetaUpdates);

    /// One record per parameter, each with exactly the entries "key" and "value", in the feed's order.
    std::vector<std::map<std::string, std::string>> feedParameters() const;

    bool operator==(const UpdateCheckParameters&) const = default;
};

struct UpdatePreferences {
    struct Key {
        static constexpr const char* beta = "KestrovaReceiveBetaUpdates";
    };

    bool receivesBetaUpdates = false;

    UpdatePreferences() = default;
    /// A missing value, or one that is no boolean, reads as off.
    explicit UpdatePreferences(const PreferenceLookup& preferences);

    bool operator==(const UpdatePreferences&) const = default;
};

namespace IdleInstall {
/// Seconds.
inline constexpr double idleAfter = 300;
inline constexpr double checkEvery = 60;
inline constexpr double windowsHoldAtMost = 86'400;
inline constexpr double relaunchGrace = 120;
inline constexpr int attempts = 3;

/// Only while the user is away (locked screen, or idle long enough), and an open window holds the
/// install back for at most a day.
bool shouldInstall(double idleSeconds, bool screenLocked, bool windowOpen, double waitingFor);
} // namespace IdleInstall

} // namespace kestrova
