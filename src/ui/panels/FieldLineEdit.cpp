#include "ui/panels/FieldLineEdit.hpp"

#include "ui/panels/KeyEventTranslation.hpp"

#include <QKeyEvent>

namespace kestrova::ui {

bool FieldLineEdit::event(QEvent* event) {
    // Qt moves focus on Tab before the key reaches keyPressEvent; the picker wants Tab instead.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            if (event->isAccepted() || !tabLeavesField) {
                return true;
            }
            // Taken here as the move of the keyboard, so that the window does not move it again.
            event->accept();
        }
    }
    return QLineEdit::event(event);
}

void FieldLineEdit::keyPressEvent(QKeyEvent* event) {
    const std::optional<FieldCommand> command = fieldCommand(keyEventFrom(*event));
    if (command && onCommand && onCommand(*command)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kestrova::ui
