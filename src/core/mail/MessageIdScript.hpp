#pragma once

// The fixed AppleScript that asks Mail for the Message-ID and date received of each selected
// message. Nothing from Mail or the user ever enters its text.

#include <string>
#include <string_view>

namespace kestrova::MessageIdScript {

/// The bundle identifier of Mail, by which the script finds it.
inline constexpr std::string_view mailBundleIdentifier = "com.apple.mail";

/// The script's text, ten lines joined by line feeds.
const std::string& source();

} // namespace kestrova::MessageIdScript
