/*
 * Keeps the two visible traits of the menu bar item, whether it is there and whether it looks
 * enabled, as plain flags. They start from the settings given at construction and then change only
 * through the setters or the test, since the settings object itself is not kept.
 */
#pragma once

#include "app/status/StatusMenuController.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "support/app/Journal.hpp"

namespace kestrova::fixtures {

class RecordingStatusMenu final : public StatusMenuController {
public:
    /// Made as the status menu makes its item from `settings`.
    RecordingStatusMenu(Journal& journal, const KestrovaSettings& settings, Setup handed)
        : setup(std::move(handed)), itemVisible(settings.showsMenuBarIcon), looksEnabled(settings.isEnabled),
          journal_(journal) {}

    bool isItemVisible() const override { return itemVisible; }
    void setItemVisible(bool visible) override {
        // Noted even when the value is unchanged, so repeated calls leave repeated lines.
        journal_.note(visible ? "statusMenu.show" : "statusMenu.hide");
        itemVisible = visible;
    }
    bool itemLooksEnabled() const override { return looksEnabled; }
    void setItemLooksEnabled(bool enabled) override {
        journal_.note(enabled ? "statusMenu.looksEnabled" : "statusMenu.looksDisabled");
        looksEnabled = enabled;
    }
    void setSelfCheck(const SelfCheckReport&) override { journal_.note("statusMenu.selfCheck"); }

    Setup setup;
    // No default here: the constructor fills it from `showsMenuBarIcon`.
    bool itemVisible;
    bool looksEnabled;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
