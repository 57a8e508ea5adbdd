#pragma once

#include <QStyledItemDelegate>

namespace kestrova::ui {

/// Draws a `MailRowsModel` row as Mail does: a message as its unread dot, sender, date and subject
/// with a flag mark; a sidebar row indented, headings in small bold text. Selection comes from the
/// row, not from the view, since the simulated Mail owns it.
class MailRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// A message date (seconds since 1970) in the user's short format.
    static QString dateText(double date);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kestrova::ui
