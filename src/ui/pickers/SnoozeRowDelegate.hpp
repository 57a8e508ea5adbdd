#pragma once

#include "core/snooze/SnoozeRow.hpp"
#include "ui/pickers/PickerLineDelegate.hpp"
#include "ui/pickers/PickerLinesModel.hpp"

namespace kestrova::ui {

/// The snooze picker's rows as the list model sees them: the unreadable row cannot be selected.
struct SnoozeRowTraits {
    static QString text(const SnoozeRow& row) { return QString::fromStdString(row.title); }
    static bool isHeading(const SnoozeRow&) { return false; }
    static bool selectable(const SnoozeRow& row) { return row.isSelectable(); }
    static bool sameHeight(const SnoozeRow&, const SnoozeRow&) { return true; }
};
using SnoozeRowsModel = PickerLinesModel<SnoozeRow, SnoozeRowTraits>;

/// Paints a snooze row: the symbol of its kind, its title with the typed characters bold, and its
/// moment at the right.
class SnoozeRowDelegate final : public PickerLineDelegate {
public:
    explicit SnoozeRowDelegate(QObject* parent);
};

} // namespace kestrova::ui
