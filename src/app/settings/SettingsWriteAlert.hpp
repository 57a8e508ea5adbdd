#pragma once

// Tells the user when a setting changed in the Settings window could not be saved. A folder that
// refuses one write refuses the next as well, so a run of failures brings up one alert: after one
// is told, the next is told only once a write has been saved since. Main thread only.

#include "app/ports/Alerts.hpp"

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

private:
    std::shared_ptr<Alerts> alerts_;
    std::string settingsFile_;
    bool told_ = false;
};

} // namespace kestrova
