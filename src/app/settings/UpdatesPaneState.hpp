#pragma once

// What the Updates pane shows and what its controls do. Its values live with the update
// controller, outside the model: they are read afresh on each drawing, so a switch whose value
// could not be saved shows it as it stays, and `writes` hears the answer. Without a controller
// both switches read off, change nothing, and no check can start.

#include "app/settings/SettingsWriteAlert.hpp"
#include "app/updates/UpdateController.hpp"

#include <string>
#include <string_view>

namespace kestrova {

namespace UpdatesPaneTexts {
inline constexpr std::string_view automatic = "Install updates automatically";
inline constexpr std::string_view automaticNote =
    "Kestrova checks daily. Updates often follow changes in Mail.";
/// The note of an updater that never checks, as where no update framework exists.
inline constexpr std::string_view neverChecksNote =
    "This version of Kestrova never checks for updates; the switch is only kept.";
inline constexpr std::string_view beta = "Get beta versions";
inline constexpr std::string_view betaNote = "Try new versions before they’re released. Betas may have bugs.";
inline constexpr std::string_view check = "Check for Updates…";
} // namespace UpdatesPaneTexts

struct UpdatesPaneState {
    bool installsAutomatically = false;
    bool receivesBetas = false;
    /// "Kestrova " and the version.
    std::string versionLine;
    bool canCheck = false;
    /// The second line under the automatic switch: what the updater does.
    std::string_view automaticNote = UpdatesPaneTexts::automaticNote;

    bool operator==(const UpdatesPaneState&) const = default;

    /// `version` as the diagnostics facts give it.
    static UpdatesPaneState make(const UpdateController* updates, std::string_view version);
    static void setInstallsAutomatically(UpdateController* updates, SettingsWriteAlert& writes, bool on);
    static void setReceivesBetas(UpdateController* updates, SettingsWriteAlert& writes, bool on);
    static void checkForUpdates(UpdateController* updates);
};

} // namespace kestrova
