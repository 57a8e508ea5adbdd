/*
 * Finds the user's GTK settings file from the environment, reads it and scans its lines for the
 * animations key. A missing path or text counts as animations not turned off.
 */
#include "platform/system/DesktopAnimations.hpp"

#include "platform/files/FileIO.hpp"
#include "platform/files/UserFolder.hpp"

#include <algorithm>

namespace kestrova::platform::DesktopAnimations {

namespace {

/// A settings file larger than this is no one's settings and is not read.
constexpr std::size_t maxSettingsBytes = 64 * 1024;

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        return {};
    }
    // Takes the carriage return of a CRLF line too: " 0\r" starts and ends at index 1, which
    // leaves "0".
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

bool isAbsolute(std::optional<std::string_view> path) {
    return path && !path->empty() && path->front() == '/';
}

} // namespace

std::optional<std::filesystem::path> settingsFile(std::optional<std::string_view> xdgConfigHome,
                                                  std::optional<std::string_view> home) {
    const std::filesystem::path inFolder = std::filesystem::path("gtk-3.0") / "settings.ini";
    // The first absolute folder decides; `home` is not tried when the file is missing from this
    // one.
    if (isAbsolute(xdgConfigHome)) {
        return std::filesystem::path(*xdgConfigHome) / inFolder;
    }
    if (isAbsolute(home)) {
        return std::filesystem::path(*home) / ".config" / inFolder;
    }
    return std::nullopt;
}

bool turnedOffIn(std::string_view settings) {
    bool inSettings = false;
    bool off = false;
    while (!settings.empty()) {
        const std::size_t end = std::min(settings.find('\n'), settings.size());
        const std::string_view line = trimmed(settings.substr(0, end));
        // A last line without a line break ends at `settings.size()`, so the step past the break
        // is capped as well. For "a=1\nb", 4 characters go first, then 1, and the loop ends.
        settings.remove_prefix(std::min(end + 1, settings.size()));
        if (line.starts_with('[')) {
            // Another group's header ends the group, and a second "[Settings]" opens it again.
            inSettings = line == "[Settings]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSettings || line.starts_with('#') || equals == std::string_view::npos ||
            trimmed(line.substr(0, equals)) != "gtk-enable-animations") {
            continue;
        }
        // The last value given counts, and GTK takes only these two spellings of off.
        const std::string_view value = trimmed(line.substr(equals + 1));
        // Assigned without leaving the loop, so "0" followed by "1" ends as not off.
        off = value == "false" || value == "0";
    }
    return off;
}

bool turnedOff() {
    const auto file =
        settingsFile(UserFolder::environment("XDG_CONFIG_HOME"), UserFolder::environment("HOME"));
    const auto text = file ? FileIO::readWhole(*file, maxSettingsBytes) : std::nullopt;
    return text && turnedOffIn(*text);
}

} // namespace kestrova::platform::DesktopAnimations
