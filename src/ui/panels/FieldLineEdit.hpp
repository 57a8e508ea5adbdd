#pragma once

#include "app/panels/FieldCommand.hpp"

#include <QLineEdit>
#include <functional>

namespace kestrova::ui {

/// A picker's search field: the arrow, tab, page, Return and Escape keys go to its picker as field
/// commands; whatever the picker does not take is handled as in any line edit (an Escape left alone
/// goes on to the panel, which cancels).
class FieldLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    /// Whether the picker took the command.
    std::function<bool(FieldCommand command)> onCommand;
    /// Whether a Tab the picker leaves moves the keyboard on, as in a form; a panel keeps it.
    bool tabLeavesField = false;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kestrova::ui
