#pragma once

// The composition root of the desktop program: the platform Linux has (real clock, queues on
// threads and Qt's event loop, file user defaults, the Command Log, keyboard layouts), the
// simulated system with the simulated Mail as Mail, the engine over them, and the simulated Mail's
// window.

#include "core/reports/SelfCheck.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "ui/desktop/SimulatedSystem.hpp"
#include "ui/ports/QtDispatch.hpp"
#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace kestrova::ui {

class DesktopProgram {
public:
    struct Options {
        /// Whether the process starts trusted for Accessibility; the window's menu can grant it.
        bool trusted = true;
        /// Where the settings and the Command Log live; the user's own folders when absent.
        std::optional<std::filesystem::path> settingsFolder{};
        std::optional<std::filesystem::path> logFolder{};
    };

    /// The bundle identifier, which names the settings domain.
    static constexpr std::string_view bundleIdentifier = "org.tallowmere.Kestrova";

    /// Builds and wires everything on the calling (GUI) thread and starts the engine once trusted.
    explicit DesktopProgram(Options options);
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;
    ~DesktopProgram();

    MailEngine& engine() { return *engine_; }
    CommandLogWriter& log() { return *log_; }
    SimulatedSystem& simulated() { return simulated_; }
    SimulatedMailWindow& window() { return *window_; }

private:
    class Delegate;

    platform::SystemClock clock_;
    QtDispatch dispatch_;
    SimulatedSystem simulated_;
    platform::XkbKeyboardLayouts layouts_{{"us", "mac"}};
    std::shared_ptr<platform::SystemLog> systemLog_;
    std::shared_ptr<SettingsStore> settings_;
    std::unique_ptr<CommandLogWriter> log_;
    std::unique_ptr<AccessibilityPermission> permission_;
    std::shared_ptr<PickerPresenting> pickers_;
    std::shared_ptr<MailEngine> engine_;
    std::shared_ptr<Delegate> delegate_;
    std::unique_ptr<SimulatedMailWindow> window_;
    /// Keeps the simulated Accessibility's call log from growing for the life of the process.
    platform::RepeatingTimer callLogTrim_;
};

} // namespace kestrova::ui
