#pragma once

#include <QStyledItemDelegate>

namespace kestrova::ui {

/// Paints a Snippets row: the name over the first line, both plain text cut to fit, and the
/// "Only on this Mac" mark at the trailing edge.
class SnippetRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kestrova::ui
