/*
 * `write` saves a change through the store and passes the answer to `written`, which a caller that
 * saves elsewhere calls directly. A refusal first brings up the notice, then runs the listener if
 * one is set.
 */
#include "app/settings/SettingsWriteAlert.hpp"

#include <utility>

namespace kestrova {

SettingsWriteAlert::SettingsWriteAlert(std::shared_ptr<Alerts> alerts, std::string settingsFile)
    : alerts_(std::move(alerts)), settingsFile_(std::move(settingsFile)) {}

Alerts::Notice SettingsWriteAlert::notice() const {
    // Without a path a general phrase takes its place, so the sentence still reads.
    const std::string where = settingsFile_.empty() ? "its settings file" : settingsFile_;
    return {
        "Kestrova couldn’t save this setting",
        "Kestrova can’t write to " + where +
            ", so the setting stays as it was, now and when Kestrova starts again. Make it writable, then "
            "change the setting again."};
}

void SettingsWriteAlert::written(bool saved) {
    if (saved) {
        return;
    }
    alerts_->runNotice(notice());
    // Copied: the listener may be replaced while it runs.
    if (const std::function<void()> onRefused = onRefused_) {
        onRefused();
    }
}

void SettingsWriteAlert::write(SettingsStore& store, const SettingsStore::Change& change) {
    written(store.update(change));
}

} // namespace kestrova
