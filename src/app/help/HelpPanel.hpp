#pragma once

// The keyboard-shortcut overlay, as the application delegate uses it.

namespace kestrova {

class HelpPanel {
public:
    virtual ~HelpPanel() = default;

    virtual bool isVisible() const = 0;
    /// Removes its monitors and observers, orders its window out and drops its content.
    virtual void close() = 0;
};

} // namespace kestrova
