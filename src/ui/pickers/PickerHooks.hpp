#pragma once

// Hands what a picker panel's field, keys and window report to the hooks its controller set.

#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"

#include <QLineEdit>

namespace kestrova::ui::PickerHooks {

/// Typing, the field's keys, Control keys and the panel losing the keyboard. `hooks` must outlive
/// the panel; each hook may be unset.
template <typename Hooks> void forward(KeyPanel& panel, FieldLineEdit& field, const Hooks& hooks) {
    panel.setField(&field);
    field.onCommand = [&hooks](FieldCommand command) {
        return hooks.onFieldCommand && hooks.onFieldCommand(command);
    };
    panel.routing.onControlKey = [&hooks](const std::string& character) {
        return hooks.onControlKey && hooks.onControlKey(character);
    };
    panel.onResignKey = [&hooks] {
        if (hooks.onResignKey) {
            hooks.onResignKey();
        }
    };
    QObject::connect(&field, &QLineEdit::textEdited, &field, [&hooks] {
        if (hooks.onTextChanged) {
            hooks.onTextChanged();
        }
    });
}

/// ⌘-shortcuts no edit action took.
template <typename Hooks> void forwardCommandKeys(KeyPanel& panel, const Hooks& hooks) {
    panel.routing.onCommandKey = [&hooks](const KeyEvent& event) {
        return hooks.onCommandKey && hooks.onCommandKey(event);
    };
}

} // namespace kestrova::ui::PickerHooks
