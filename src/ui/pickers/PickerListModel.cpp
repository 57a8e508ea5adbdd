/*
 * Swaps a list model's lines under the narrowest notice its views can be given. When kept rows may
 * change height the model is reset; otherwise the tail grows or shrinks, and then the kept rows in
 * view are compared one by one.
 */
#include "ui/pickers/PickerListModel.hpp"

#include <algorithm>

namespace kestrova::ui {

void PickerListModel::replaceLines(int count, bool sameHeights, RowSpan inView,
                                   const std::function<void()>& swap,
                                   const std::function<bool(int row)>& changed) {
    const int before = rowCount();
    if (!sameHeights) {
        beginResetModel();
        swap();
        endResetModel();
        return;
    }
    if (count < before) {
        beginRemoveRows({}, count, before - 1);
        swap();
        endRemoveRows();
    } else if (count > before) {
        beginInsertRows({}, before, count - 1);
        swap();
        endInsertRows();
    } else {
        swap();
    }
    // Shrinking from 10 lines to 4 with rows 2 to 7 in view gives min(7, 9, 3), so rows 2 and 3
    // are compared.
    const int last = std::min({inView.last, before - 1, count - 1});
    for (int row = std::max(inView.first, 0); row <= last; ++row) {
        if (changed(row)) {
            const QModelIndex changedRow = index(row);
            emit dataChanged(changedRow, changedRow);
        }
    }
}

} // namespace kestrova::ui
