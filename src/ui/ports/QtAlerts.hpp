#pragma once

#include "app/ports/Alerts.hpp"

namespace kestrova::ui {

/// Alerts as modal message boxes: the texts shown literally, the first button the default one and
/// "Cancel" the one that Escape and closing the box answer. Main thread only.
class QtAlerts final : public Alerts {
public:
    bool runWarning(const Warning& warning) override;
};

} // namespace kestrova::ui
