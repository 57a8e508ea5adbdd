#pragma once

#include <QStyledItemDelegate>

namespace kestrova::ui {

/// Draws a mailbox match: the folder symbol and the path, its matched letters bold, the mailbox's
/// own name strongest, and the start of a long path cut so that the name stays visible.
class MailboxMatchDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace kestrova::ui
