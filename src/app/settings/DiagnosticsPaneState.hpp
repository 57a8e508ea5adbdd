#pragma once

// What the Diagnostics pane shows: the Command Log switch, whether its file can be shown or
// deleted, the delete question's message and the context line; and showing the log's folder.

#include "app/settings/SettingsPaneModels.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrova {

struct DiagnosticsPaneState {
    bool commandLogEnabled = false;
    /// "Show in Finder" and "Delete Command Log…" work only on a file that exists.
    bool logButtonsEnabled = false;
    std::string deleteMessage;
    std::string contextLine;

    bool operator==(const DiagnosticsPaneState&) const = default;

    /// Opens a folder in the desktop's file manager; false when none took it.
    using RevealFolder = std::function<bool(const std::filesystem::path& folder)>;

    static DiagnosticsPaneState make(const SettingsModel& model, const SystemStateModel& system,
                                     bool logFileExists);
    /// Shows the Command Log's folder with `reveal`, and tells the user where the log is when no
    /// file manager shows it.
    static void showLogFolder(const SettingsPaneModels& models, const RevealFolder& reveal);
    /// What the user is told then.
    static Alerts::Notice noFileManager(const std::filesystem::path& logFile);
    /// Deletes the Command Log after the user confirmed it, and tells the user when it stays.
    static void deleteLog(const SettingsPaneModels& models);
    /// What the user is told then.
    static Alerts::Notice notDeleted(const std::filesystem::path& logFile, const std::error_code& error);
};

namespace DiagnosticsPaneTexts {
inline constexpr std::string_view commandLog = "Command Log";
inline constexpr std::string_view commandLogNote =
    "Records which Commands ran and why one failed. Never what you "
    "type or anything from your mail. It stays on this Mac.";
inline constexpr std::string_view showInFinder = "Show in Finder";
inline constexpr std::string_view deleteLog = "Delete Command Log…";
inline constexpr std::string_view commandLogFooter =
    "Turning the log off keeps the file until you delete it.";
inline constexpr std::string_view report = "Diagnostics Report";
inline constexpr std::string_view reportNote =
    "Shows you the full report first. Save it or email it from your own Mail.";
inline constexpr std::string_view createReport = "Create Diagnostics Report…";
inline constexpr std::string_view context = "Context";
inline constexpr std::string_view contextFooter =
    "Where Kestrova thinks focus is in Mail. Click into Mail and watch it change.";
inline constexpr std::string_view deleteTitle = "Delete the Command Log?";
inline constexpr std::string_view deleteButton = "Delete";
inline constexpr std::string_view deleteWhileOn = "The log starts again with the next Command while it’s on.";
inline constexpr std::string_view deleteWhileOff = "The log is off, so nothing new is written.";
} // namespace DiagnosticsPaneTexts

} // namespace kestrova
