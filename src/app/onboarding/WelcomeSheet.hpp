/*
 * Holds the welcome window's fixed texts as inline compile-time constants, so several source files
 * can include them and still share one definition of each.
 */
#pragma once

#include <string_view>

namespace kestrova::WelcomeSheet {

// The welcome window's texts; Return presses "Continue".
inline constexpr std::string_view title = "Welcome to Kestrova";
inline constexpr std::string_view subtitle = "Apple Mail, supercharged.";
inline constexpr std::string_view body =
    "Get through your inbox faster. Archive, reply, snooze and file with a single key, jump to any mailbox, "
    "and run any command with ⌘K, right inside Mail.";
inline constexpr std::string_view continueTitle = "Continue";

} // namespace kestrova::WelcomeSheet
