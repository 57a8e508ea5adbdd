#pragma once

// What the first pane of the Settings window shows, worked out from the models in one go each
// time the pane is drawn: the status card, the switches' values, which rows and notes appear and
// the iCloud section's line.

#include "app/settings/SettingsPaneModels.hpp"
#include "core/panes/KestrovaCard.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <vector>

namespace kestrova {

struct KestrovaPaneState {
    /// The line under the sync switch when there is no conflict to settle.
    struct SyncLine {
        std::string symbol;
        /// Drawn in orange rather than the secondary colour.
        bool isProblem = false;
        std::string text;
        bool operator==(const SyncLine&) const = default;
    };
    struct Sync {
        bool isOn = false;
        /// The question while this Mac and iCloud disagree; nothing otherwise.
        std::optional<std::string> conflict;
        std::optional<SyncLine> line;
        bool operator==(const Sync&) const = default;
    };
    struct Login {
        bool isOn = false;
        /// The switch's second line while the login item waits for the user's approval.
        std::optional<std::string> approvalLine;
        /// The failure of the last change, above "Open Login Items…".
        std::optional<std::string> message;
        bool showsOpenButton = false;
        bool operator==(const Login&) const = default;
    };

    KestrovaCard card;
    bool isEnabled = false;
    std::optional<std::string> statusFooter{};
    std::string keymapSummary{};
    /// "Allowed" when trusted; nothing means the "Turn On…" button stands there instead.
    std::optional<std::string> accessibility{};
    /// Nothing when this copy cannot use iCloud at all: no section.
    std::optional<Sync> sync{};
    Login login{};
    bool showsMenuBarIcon = false;
    std::string menuBarNote{};
    std::optional<std::string> commandsFooter{};

    bool operator==(const KestrovaPaneState&) const = default;

    /// `now` in seconds since 1970; dates are written in `locale` and the calendar's time zone.
    static KestrovaPaneState make(const SettingsPaneModels& models, double now, const icu::Calendar& calendar,
                                  const icu::Locale& locale);
    /// Turns iCloud sync on or off, then shows its new status in the system state and the Snippets
    /// pane.
    static void setSyncOn(const SettingsPaneModels& models, bool on);
    /// Answers the pending choice between this Mac's settings and iCloud's, telling an answer that
    /// could not be saved.
    static void choose(const SettingsPaneModels& models, SettingsSync::Choice choice);
};

namespace KestrovaPaneTexts {
inline constexpr std::string_view keymap = "Keymap";
inline constexpr std::string_view accessibility = "Accessibility";
inline constexpr std::string_view accessibilityNote =
    "Lets Kestrova see where focus is in Mail, so keys never fire while you type.";
inline constexpr std::string_view turnOn = "Turn On…";
inline constexpr std::string_view sync = "Sync settings and snippets with iCloud";
inline constexpr std::string_view syncNote = "Your Keymap, keys, Behavior and Reply Later settings, filing "
                                             "shortcuts and snippets, the same on every Mac "
                                             "you turn this on. On or Paused stays per Mac.";
inline constexpr std::string_view useICloud = "Use Settings from iCloud";
inline constexpr std::string_view replaceICloud = "Replace iCloud with This Mac’s";
inline constexpr std::string_view startAtLogin = "Start at login";
inline constexpr std::string_view approvalLine =
    "Waiting for you to allow Kestrova in System Settings ▸ General ▸ Login Items.";
inline constexpr std::string_view openLoginItems = "Open Login Items…";
inline constexpr std::string_view showInMenuBar = "Show in menu bar";
inline constexpr std::string_view commands = "Commands";
inline constexpr std::string_view mail = "Mail";
inline constexpr std::string_view commandsFooter =
    "Mail changed, so Kestrova turned these Commands off. Everything else keeps working. They come back when "
    "Mail’s menus have them again.";
inline constexpr std::string_view quit = "Quit Kestrova";
} // namespace KestrovaPaneTexts

} // namespace kestrova
