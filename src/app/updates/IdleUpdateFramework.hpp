#pragma once

#include "app/updates/UpdateFramework.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <memory>
#include <string_view>

namespace kestrova {

/// The update framework where none exists: an updater that never checks, downloads or installs,
/// whose automatic setting is kept in the user defaults, so the Updates pane's switch holds across
/// starts.
class IdleUpdateFramework final : public UpdateFramework {
public:
    static constexpr std::string_view automaticKey = "KestrovaInstallUpdatesAutomatically";

    explicit IdleUpdateFramework(std::shared_ptr<platform::UserDefaults> defaults)
        : defaults_(std::move(defaults)) {}

    void startUpdater() override {}
    bool automaticallyDownloadsUpdates() const override {
        const std::optional<PropertyList> value = defaults_->value(std::string(automaticKey));
        return value && value->boolean().value_or(false);
    }
    bool setAutomaticallyDownloadsUpdates(bool value) override {
        return defaults_->setValue(std::string(automaticKey), value);
    }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    bool checksForUpdates() const override { return false; }

private:
    std::shared_ptr<platform::UserDefaults> defaults_;
};

} // namespace kestrova
