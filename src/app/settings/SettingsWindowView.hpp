#pragma once

// The Settings window as its controller sees it: a frame in placement coordinates, a title, the
// panes to redraw and a way to come to the front. The toolkit side calls the controller back when
// the window becomes or stops being key, is closed, or is moved or resized by the user.

#include "platform/ax/AXValue.hpp"

#include <string>

namespace kestrova {

class SettingsWindowView {
public:
    virtual ~SettingsWindowView() = default;

    /// The content's frame: points, origin at the bottom left of the primary screen.
    virtual platform::AXRect contentFrame() const = 0;
    virtual void setContentFrame(const platform::AXRect& frame) = 0;
    virtual void setTitle(const std::string& title) = 0;
    /// Draws the sidebar's selection and the panes again from the model, in place.
    virtual void refresh() = 0;
    /// A change was refused: the next `refresh` draws what is stored into a field being typed in
    /// too, which otherwise keeps its text.
    virtual void dropEdits() = 0;
    /// Activates the application and brings the window to the front as the key window.
    virtual void present() = 0;
};

} // namespace kestrova
