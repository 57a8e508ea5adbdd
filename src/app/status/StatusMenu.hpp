#pragma once

// The status item and its menu. The menu is built afresh each time it opens, so it always shows
// the trust, Mail's focus context on request (Option held), an untested system, the last
// self-check and whether Kestrova is enabled; its lines grant Accessibility, switch Kestrova on
// and off, open Settings, check for updates and quit. Main thread only.

#include "app/settings/SettingsWriteAlert.hpp"
#include "app/status/StatusItemView.hpp"
#include "app/status/StatusMenuController.hpp"
#include "app/updates/UpdateController.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class StatusMenu final : public StatusMenuController, public std::enable_shared_from_this<StatusMenu> {
    struct Passkey {};

public:
    /// What one opening of the menu shows.
    struct Facts {
        bool trusted = false;
        /// The label of Mail's focus context; asked only while trusted with Option held.
        std::optional<std::string> context;
        int majorVersion = 0;
        std::optional<SelfCheckReport> selfCheck;
        bool isEnabled = true;
        /// Nothing without an update controller.
        std::optional<bool> canCheckForUpdates;
    };

    struct Ports {
        std::shared_ptr<StatusItemView> view;
        /// The engine's label of Mail's current focus context.
        std::function<std::string()> contextLabel;
        /// The running system's major version.
        int majorVersion = 0;
        /// Ends the application.
        std::function<void()> quit;
    };

    struct Members {
        std::shared_ptr<SettingsStore> settings;
        std::shared_ptr<AccessibilityPermission> permission;
        /// Nothing leaves the menu without its update line.
        std::shared_ptr<UpdateController> updates;
        /// Hears whether switching Kestrova on or off was saved.
        std::shared_ptr<SettingsWriteAlert> writes;
    };

    /// The item is visible exactly when the settings show the menu-bar icon, and looks enabled
    /// when they enable Kestrova; the menu stays empty until it first opens.
    static std::shared_ptr<StatusMenu> make(Ports ports, Members members, Setup setup);
    StatusMenu(Passkey, Ports ports, Members members, Setup setup);

    /// The menu's lines for `facts`, in their order.
    static std::vector<StatusMenuItem> items(const Facts& facts);

    bool isItemVisible() const override { return ports_.view->isVisible(); }
    void setItemVisible(bool visible) override { ports_.view->setVisible(visible); }
    bool itemLooksEnabled() const override { return ports_.view->looksEnabled(); }
    void setItemLooksEnabled(bool enabled) override { ports_.view->setLooksEnabled(enabled); }
    void setSelfCheck(const SelfCheckReport& report) override { selfCheck_ = report; }

    /// Rebuilds the menu; the view calls it just before the menu opens.
    void menuNeedsUpdate();
    void choose(StatusMenuAction action);

private:
    Ports ports_;
    Members members_;
    Setup setup_;
    std::optional<SelfCheckReport> selfCheck_;
};

} // namespace kestrova
