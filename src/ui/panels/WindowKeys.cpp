/*
 * Tells where a key event stands on its way through a window, and runs edit commands on that
 * window's focus widget.
 */
#include "ui/panels/WindowKeys.hpp"

namespace kestrova::ui::WindowKeys {

namespace {

/// The slot of the editing widgets (line and text edits) that carries out each action.
const char* slotName(EditAction action) {
    switch (action) {
    case EditAction::selectAll:
        return "selectAll";
    case EditAction::copy:
        return "copy";
    case EditAction::cut:
        return "cut";
    case EditAction::paste:
        return "paste";
    case EditAction::undo:
        return "undo";
    case EditAction::redo:
        return "redo";
    }
    return "";
}

} // namespace

bool isFirstDelivery(const QObject* receiver, const QWidget& window) {
    // The type test guards the cast, since Qt delivers keys to the QWindow as well.
    if (!receiver->isWidgetType() || static_cast<const QWidget*>(receiver)->window() != &window) {
        return false;
    }
    const QWidget* focus = window.focusWidget();
    return receiver == (focus != nullptr ? focus : &window);
}

bool sendEditAction(const QWidget& window, EditAction action) {
    QWidget* focus = window.focusWidget();
    // The slot is looked up by name at run time, so true means the widget has it, not that any
    // text changed.
    return focus != nullptr && QMetaObject::invokeMethod(focus, slotName(action));
}

} // namespace kestrova::ui::WindowKeys
