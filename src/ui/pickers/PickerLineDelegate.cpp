/*
 * Adapts two plain functions, one for height and one for painting, to Qt's delegate interface.
 * Both pointers must be set, as they are called without a test.
 */
#include "ui/pickers/PickerLineDelegate.hpp"

#include <QPainter>

namespace kestrova::ui {

PickerLineDelegate::PickerLineDelegate(Height height, Paint paint, QObject* parent)
    : QStyledItemDelegate(parent), height_(height), paint_(paint) {}

QSize PickerLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The list gives every line its full width.
    return {1, static_cast<int>(height_(index))};
}

void PickerLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    paint_(*painter, option, index);
    painter->restore();
}

} // namespace kestrova::ui
