#pragma once

#include "app/panels/KeyEvent.hpp"
#include "core/keys/LayoutScan.hpp"
#include "platform/events/Event.hpp"

#include <QKeyEvent>

namespace kestrova::ui {

/// The toolkit-free record of a Qt key event; a modifier key alone gives no key-down. Keys and modifiers
/// read as `QtKeys` reads them. The key code comes from the native scan code where the platform gives one,
/// else from the Qt key (a printable one through `layout`), so synthetic and offscreen keys route as real
/// ones do.
KeyEvent keyEventFrom(const QKeyEvent& event, const LayoutScan& layout = LayoutScan::empty());

/// The panels' flags for the platform's modifier and secondary-function bits.
KeyEventFlags keyEventFlags(platform::EventFlags flags);

} // namespace kestrova::ui
