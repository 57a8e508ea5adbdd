/*
 * Answers questions about updating from the values it is handed: whether a system version is
 * tested, which channels are allowed, what a feed request reports and whether a waiting update may
 * go in now. The channel a request reports is settled once, when its parameters are constructed,
 * and feedParameters only lays the stored strings out as records.
 */
#include "core/updates/UpdatePolicy.hpp"

#include <algorithm>
#include <utility>

namespace kestrova {

bool TestedMacOS::isUntested(int majorVersion) {
    return std::find(majorVersions.begin(), majorVersions.end(), majorVersion) == majorVersions.end();
}

std::optional<std::string> TestedMacOS::statusLine(int majorVersion) {
    if (!isUntested(majorVersion)) {
        return std::nullopt;
    }
    return "untested macOS";
}

std::set<std::string> UpdateChannel::allowedChannels(bool betaEnabled) {
    if (!betaEnabled) {
        return {};
    }
    return {betaName};
}

std::string UpdateChannel::reportedName(bool isDebugBuild, bool betaEnabled) {
    // A debug build reports "dev" even with beta updates on, so the beta setting counts only for
    // other builds.
    if (isDebugBuild) {
        return "dev";
    }
    return betaEnabled ? betaName : "stable";
}

UpdateCheckParameters::UpdateCheckParameters(std::string installID, std::string version, std::string build,
                                             bool isDebugBuild, bool receivesBetaUpdates)
    : installID(std::move(installID)), version(std::move(version)), build(std::move(build)),
      channel(UpdateChannel::reportedName(isDebugBuild, receivesBetaUpdates)) {}

std::vector<std::map<std::string, std::string>> UpdateCheckParameters::feedParameters() const {
    return {
        {{"key", "id"}, {"value", installID}},
        {{"key", "version"}, {"value", version}},
        {{"key", "build"}, {"value", build}},
        {{"key", "channel"}, {"value", channel}},
    };
}

UpdatePreferences::UpdatePreferences(const PreferenceLookup& preferences) {
    const std::optional<PropertyList> stored = preferences(Key::beta);
    receivesBetaUpdates = stored && stored->boolean().value_or(false);
}

// Both conditions must hold. With a window open and the screen locked, a wait of 3,600 s gives
// false and one of 86,400 s gives true; an idle time of exactly 300 s already counts as away.
bool IdleInstall::shouldInstall(double idleSeconds, bool screenLocked, bool windowOpen, double waitingFor) {
    const bool userAway = screenLocked || idleSeconds >= idleAfter;
    const bool windowsAllow = !windowOpen || waitingFor >= windowsHoldAtMost;
    return userAway && windowsAllow;
}

} // namespace kestrova
