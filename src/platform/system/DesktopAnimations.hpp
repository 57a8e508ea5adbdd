#pragma once

// Whether the desktop's own setting turns animations off, as GTK keeps it for the user: the
// "gtk-enable-animations" key of the [Settings] group in `gtk-3.0/settings.ini` of the user's
// configuration folder, which GTK desktops and the settings tools that serve GTK programs write.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova::platform::DesktopAnimations {

/// GTK's settings file in the configuration folder `xdgConfigHome` when that is an absolute path,
/// else in `.config` of `home` when that is; nothing when neither is.
std::optional<std::filesystem::path> settingsFile(std::optional<std::string_view> xdgConfigHome,
                                                  std::optional<std::string_view> home);

/// Whether `settings`, the text of a GTK settings file, turns animations off; false when it does
/// not say.
bool turnedOffIn(std::string_view settings);

/// Whether the user's GTK settings file, read now, turns animations off; false when there is none.
bool turnedOff();

} // namespace kestrova::platform::DesktopAnimations
