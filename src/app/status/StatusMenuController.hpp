#pragma once

#include "app/status/StatusMenuSetup.hpp"
#include "core/reports/SelfCheck.hpp"

namespace kestrova {

/// The status item and its menu, as the application delegate uses them.
class StatusMenuController {
public:
    using Setup = StatusMenuSetup;

    virtual ~StatusMenuController() = default;

    virtual bool isItemVisible() const = 0;
    virtual void setItemVisible(bool visible) = 0;
    /// Whether the item looks as while Kestrova is enabled.
    virtual bool itemLooksEnabled() const = 0;
    virtual void setItemLooksEnabled(bool enabled) = 0;
    virtual void setSelfCheck(const SelfCheckReport& report) = 0;
};

} // namespace kestrova
