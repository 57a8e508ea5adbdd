#pragma once

// Tells the user when a setting they changed could not be saved, wherever they changed it: the
// Settings window, the status menu or the onboarding card share one. Every refused change is
// told, so that a control springing back never goes unexplained. Main thread only.

#include "app/ports/Alerts.hpp"
#include "engine/settings/SettingsStore.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrova {

class SettingsWriteAlert {
public:
    /// `settingsFile` is named in the alert, so the user knows what to make writable; empty when
    /// there is no file to name.
    SettingsWriteAlert(std::shared_ptr<Alerts> alerts, std::string settingsFile);

    /// The notice a failed write brings up.
    Alerts::Notice notice() const;
    /// The answer of one write of a setting: true when it was saved.
    void written(bool saved);
    /// Applies the user's `change` to `store` and tells the answer. The store changes nothing it
    /// could not save, so no control shows a value the next start will not have.
    void write(SettingsStore& store, const SettingsStore::Change& change);
    /// Told after the user has been told of a refused write; a control that took the user's
    /// value before it was stored then shows the stored one again.
    void setOnRefused(std::function<void()> onRefused) { onRefused_ = std::move(onRefused); }

private:
    std::shared_ptr<Alerts> alerts_;
    std::string settingsFile_;
    std::function<void()> onRefused_;
};

} // namespace kestrova
