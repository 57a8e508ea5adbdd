/*
 * Connects a panel's callbacks and Qt signals to the controller's hooks. Each lambda holds a
 * reference to the hooks and tests the one it needs when the event comes, so hooks may be set or
 * replaced after forward() has run. Call it once per panel, as a second call would connect the
 * signals twice.
 */
#include "ui/pickers/PickerHooks.hpp"

#include <QLineEdit>

namespace kestrova::ui::PickerHooks {

void forward(KeyPanel& panel, FieldLineEdit& field, QAbstractItemView& list, const PickerView::Hooks& hooks) {
    panel.setField(&field);
    // An unset hook returns false, the same answer as a hook that declines the command.
    field.onCommand = [&hooks](FieldCommand command) {
        return hooks.onFieldCommand && hooks.onFieldCommand(command);
    };
    panel.routing.onControlKey = [&hooks](const std::string& character) {
        return hooks.onControlKey && hooks.onControlKey(character);
    };
    panel.routing.onCommandKey = [&hooks](const KeyEvent& event) {
        return hooks.onCommandKey && hooks.onCommandKey(event);
    };
    panel.onResignKey = [&hooks] {
        if (hooks.onResignKey) {
            hooks.onResignKey();
        }
    };
    // textEdited is emitted for the user's edits but not for setText(), so text set by the program
    // does not come back as typing.
    QObject::connect(&field, &QLineEdit::textEdited, &field, [&hooks] {
        if (hooks.onTextChanged) {
            hooks.onTextChanged();
        }
    });
    // Headings and rows that cannot be chosen are not selectable.
    QObject::connect(&list, &QAbstractItemView::clicked, &list, [&hooks](const QModelIndex& index) {
        if (index.flags().testFlag(Qt::ItemIsSelectable) && hooks.onClick) {
            hooks.onClick(index.row());
        }
    });
    QObject::connect(&list, &QAbstractItemView::doubleClicked, &list, [&hooks](const QModelIndex& index) {
        if (index.isValid() && hooks.onDoubleClick) {
            hooks.onDoubleClick(index.row());
        }
    });
}

} // namespace kestrova::ui::PickerHooks
