#pragma once

// The status item in the system's status area and its menu, as the status menu drives them.

#include "app/status/StatusMenuItem.hpp"

#include <functional>
#include <vector>

namespace kestrova {

class StatusItemView {
public:
    virtual ~StatusItemView() = default;

    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    /// Whether the item looks as while Kestrova acts on keys; it has a look of its own while not.
    virtual bool looksEnabled() const = 0;
    virtual void setLooksEnabled(bool enabled) = 0;
    /// `opening` runs just before the menu opens, so it can be rebuilt; `chosen` when the user
    /// picks a line with an action.
    virtual void setHandlers(std::function<void()> opening, std::function<void(StatusMenuAction)> chosen) = 0;
    /// Replaces every line of the menu.
    virtual void setItems(const std::vector<StatusMenuItem>& items) = 0;
    /// Whether the Option key is held at this moment.
    virtual bool isOptionHeld() const = 0;
};

} // namespace kestrova
