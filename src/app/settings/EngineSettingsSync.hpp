#pragma once

#include "app/settings/AppSettingsSync.hpp"
#include "engine/sync/SettingsSync.hpp"

#include <memory>

namespace kestrova {

/// The sync the delegate and the Settings window share: the engine's service, which keeps the
/// settings, the filing shortcuts and the snippets in step with the cloud store.
class EngineSettingsSync final : public AppSettingsSync {
public:
    explicit EngineSettingsSync(std::shared_ptr<SettingsSync> sync) : sync_(std::move(sync)) {}

    std::set<std::string> snippetIDsInCloud() const override { return sync_->snippetIDsInCloud(); }
    bool isSyncingNow() const override { return sync_->isSyncingNow(); }
    bool isAvailable() const override { return sync_->isAvailable(); }
    bool isOn() const override { return sync_->isOn(); }
    SyncStatus status() const override { return sync_->status(); }
    std::size_t snippetKeyCap() const override { return sync_->snippetKeyCap(); }
    void setOnStatusChange(std::function<void(const SyncStatus&)> onStatusChange) override {
        sync_->setOnStatusChange(std::move(onStatusChange));
    }
    void settingsChanged(const KestrovaSettings& settings) override { sync_->settingsChanged(settings); }
    void start() override { sync_->start(); }
    bool setOn(bool on) override { return sync_->setOn(on); }
    bool choose(SettingsSync::Choice choice) override { return sync_->choose(choice); }

private:
    std::shared_ptr<SettingsSync> sync_;
};

} // namespace kestrova
