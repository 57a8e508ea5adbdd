#pragma once

// Tells the user when a setting they changed could not be saved, wherever they changed it: the
// Settings window, the status menu or the onboarding card share one. A folder that refuses one
// write refuses the next as well, so a run of failures brings up one alert: after one is told, the
// next is told only once a write has been saved since. Main thread only.

#include "app/ports/Alerts.hpp"
#include "engine/settings/SettingsStore.hpp"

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
    /// Applies the user's `change` to `store` and tells the answer. A change that could not be
    /// saved is taken back, so that no control shows a value the next start will not have.
    void write(SettingsStore& store, const SettingsStore::Change& change);

private:
    std::shared_ptr<Alerts> alerts_;
    std::string settingsFile_;
    bool told_ = false;
};

} // namespace kestrova
