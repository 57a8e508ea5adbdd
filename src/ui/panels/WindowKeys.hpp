#pragma once

// What the application's own windows share in taking keys before their focused widget does.

#include "app/panels/EditShortcuts.hpp"

#include <QWidget>

namespace kestrova::ui::WindowKeys {

/// Whether a key event sent to `receiver` is its first delivery inside `window`: to the window's
/// focused widget, or to the window itself when nothing in it has focus. A key that its widget
/// leaves alone travels on to the parents, and must not be routed again there.
bool isFirstDelivery(const QObject* receiver, const QWidget& window);

/// Offers an edit action to the widget that has focus in `window`; false when none takes it.
bool sendEditAction(const QWidget& window, EditAction action);

} // namespace kestrova::ui::WindowKeys
