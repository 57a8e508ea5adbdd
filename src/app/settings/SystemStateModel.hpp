#pragma once

// What the Settings window shows of the rest of the system: the last self-check, Accessibility
// trust, where keyboard focus is in Mail, iCloud sync's status and Mail's names of the flag
// colours. Main thread only; every engine answer and timer tick holds it weakly.

#include "app/settings/SettingsMailReads.hpp"
#include "core/panes/KestrovaCard.hpp"
#include "core/reports/SelfCheck.hpp"
#include "core/sync/SyncStatus.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class SettingsModel;

class SystemStateModel : public std::enable_shared_from_this<SystemStateModel> {
    struct Passkey {};

public:
    /// The published properties, in declaration order.
    enum class Property { selfCheck, accessibilityTrusted, contextLine, syncStatus, flagNames };
    /// Told which property is about to change, before the new value is stored, and only when it
    /// changes.
    using Observer = std::function<void(Property)>;

    struct Members {
        std::shared_ptr<SettingsMailReads> engine;
        std::shared_ptr<AccessibilityPermission> permission;
        std::shared_ptr<platform::MainQueue> mainQueue;
    };

    static constexpr Duration contextLineInterval = Duration::seconds(1);

    /// Starts from the engine's last report, the trust and `syncStatus`.
    static std::shared_ptr<SystemStateModel> make(Members members, const SyncStatus& syncStatus);
    SystemStateModel(Passkey, Members members, const SyncStatus& syncStatus);
    SystemStateModel(const SystemStateModel&) = delete;
    SystemStateModel& operator=(const SystemStateModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    const std::optional<SelfCheckReport>& selfCheck() const { return selfCheck_; }
    bool accessibilityTrusted() const { return accessibilityTrusted_; }
    const std::string& contextLine() const { return contextLine_; }
    const SyncStatus& syncStatus() const { return syncStatus_; }
    const std::map<FlagColor, std::string>& flagNames() const { return flagNames_; }

    void setSelfCheck(const std::optional<SelfCheckReport>& report);
    void setSyncStatus(const SyncStatus& status);
    /// Re-reads the trust.
    void refreshTrust();
    /// Keeps Mail's titles; a missing or empty answer keeps the ones before.
    void readFlagNames();
    /// Reads where focus is now and again every second until stopped.
    void startContextLine();
    void stopContextLine();

private:
    Members members_;
    Observer observer_;
    platform::RepeatingTimer contextTimer_;

    std::optional<SelfCheckReport> selfCheck_;
    bool accessibilityTrusted_;
    std::string contextLine_;
    SyncStatus syncStatus_;
    std::map<FlagColor, std::string> flagNames_;
};

/// The status card of the sidebar and the first pane.
KestrovaCard card(const SettingsModel& settings, const SystemStateModel& system);

} // namespace kestrova
