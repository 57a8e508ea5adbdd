#pragma once

#include <QStyledItemDelegate>

namespace kestrova::ui {

/// Draws a picker's lines, each as tall as the picker says and as wide as the list, with the
/// painter's state kept around each line. A picker gives only how tall a line is and how it looks.
class PickerLineDelegate : public QStyledItemDelegate {
public:
    /// Asked of every line when the list lays out.
    using Height = double (*)(const QModelIndex& index);
    using Paint = void (*)(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const final;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const final;

protected:
    PickerLineDelegate(Height height, Paint paint, QObject* parent);

private:
    Height height_;
    Paint paint_;
};

} // namespace kestrova::ui
