#pragma once

#include "app/panels/KeyEvent.hpp"

#include <QKeyEvent>

namespace kestrova::ui {

/// The toolkit-free record of a Qt key event; a modifier key alone gives no key-down. Command is the Control
/// key, Control the Meta key and Option the Alt key. The key code comes from the native scan code where the
/// platform gives one, else from the Qt key for the keys the panels route, so synthetic and offscreen keys
/// route as real ones do.
KeyEvent keyEventFrom(const QKeyEvent& event);

} // namespace kestrova::ui
