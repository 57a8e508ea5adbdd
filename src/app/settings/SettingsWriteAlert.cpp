#include "app/settings/SettingsWriteAlert.hpp"

#include <utility>

namespace kestrova {

SettingsWriteAlert::SettingsWriteAlert(std::shared_ptr<Alerts> alerts, std::string settingsFile)
    : alerts_(std::move(alerts)), settingsFile_(std::move(settingsFile)) {}

Alerts::Notice SettingsWriteAlert::notice() const {
    const std::string where = settingsFile_.empty() ? "its settings file" : settingsFile_;
    return {
        "Kestrova couldn’t save this setting",
        "Kestrova can’t write to " + where +
            ", so the setting stays as it was, now and when Kestrova starts again. Make it writable, then "
            "change the setting again."};
}

void SettingsWriteAlert::written(bool saved) {
    if (saved) {
        told_ = false;
        return;
    }
    if (told_) {
        return;
    }
    // Before the alert runs: a modal alert lets other work run, which may write again.
    told_ = true;
    alerts_->runNotice(notice());
}

void SettingsWriteAlert::write(SettingsStore& store, const SettingsStore::Change& change) {
    // The store reports the change to its listener before it returns, and keeps a change it could
    // not save in force until it reads the record again.
    const bool saved = store.update(change);
    if (!saved) {
        store.reload();
    }
    written(saved);
}

} // namespace kestrova
