#pragma once

// Hands what a picker panel's field, keys, list and window report to the hooks its controller set.

#include "app/pickers/PickerView.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"

#include <QAbstractItemView>

namespace kestrova::ui::PickerHooks {

/// Typing, the field's keys, Control keys, ⌘-shortcuts no edit action took, a click on a line that
/// can be selected, a double click on any line, and the panel losing the keyboard. `hooks` must
/// outlive the panel; each hook may be unset.
void forward(KeyPanel& panel, FieldLineEdit& field, QAbstractItemView& list, const PickerView::Hooks& hooks);

} // namespace kestrova::ui::PickerHooks
