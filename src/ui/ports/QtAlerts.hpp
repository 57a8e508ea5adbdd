#pragma once

#include "app/ports/Alerts.hpp"

namespace kestrova::ui {

/// Alerts as modal message boxes, their texts shown literally: a warning's first button the default
/// one and "Cancel" the one that Escape and closing the box answer; a notice with OK alone. Main
/// thread only.
class QtAlerts final : public Alerts {
public:
    bool runWarning(const Warning& warning) override;
    void runNotice(const Notice& notice) override;
};

} // namespace kestrova::ui
