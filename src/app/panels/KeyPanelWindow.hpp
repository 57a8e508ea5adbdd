#pragma once

// What a key panel session and the shadow refresh need of their panel window.

#include "app/panels/KeyEvent.hpp"
#include "app/panels/ShadowedWindow.hpp"
#include "platform/ax/AXValue.hpp"

#include <functional>

namespace kestrova {

class KeyPanelWindow : public ShadowedWindow {
public:
    /// Brings the panel in front and makes it take the keyboard, without activating the
    /// application.
    virtual void orderFrontAndMakeKey() = 0;
    /// Whether the panel takes the keyboard now.
    virtual bool isKey() const = 0;
    /// Hides the panel. With `handBack` the window that had the keyboard before the panel gets it
    /// back; without, the closing has brought another window forward, which keeps it.
    virtual void orderOut(bool handBack) = 0;
    /// Whether the panel shows now, whoever hid it.
    virtual bool isVisible() const = 0;
    /// 0 is transparent, 1 opaque.
    virtual void setAlpha(double alpha) = 0;
    /// Places the panel, in points with the origin at the bottom left of the primary screen.
    virtual void setFrame(const platform::AXRect& frame) = 0;
    /// Makes the panel's search field take the typed keys.
    virtual void focusField() = 0;
    /// A key typed for the panel before it had the keyboard: it goes where a key pressed in the
    /// panel goes.
    virtual void typeKey(const KeyEvent& event) = 0;
    /// The hook Escape runs.
    virtual void setOnCancel(std::function<void()> onCancel) = 0;
    /// The hook run whenever the panel is hidden: by `orderOut`, or by the desktop, which may
    /// dismiss a panel on a click elsewhere or with the window it floats over, and say nothing else.
    virtual void setOnHidden(std::function<void()> onHidden) = 0;
};

} // namespace kestrova
