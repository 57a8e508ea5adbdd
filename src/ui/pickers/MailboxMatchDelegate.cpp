/*
 * Supplies the fixed row height and the row painter that PickerLineDelegate calls for mailbox
 * matches. The painter looks up the match behind the index, then draws the selection, the symbol
 * and the path in that order. Neither function keeps state between rows.
 */
#include "ui/pickers/MailboxMatchDelegate.hpp"

#include "app/pickers/MailboxPicker.hpp"
#include "ui/pickers/MailboxMatchesModel.hpp"
#include "ui/pickers/PickerStyle.hpp"

#include <QPainter>

namespace kestrova::ui {

namespace {

constexpr double matchPadding = 8;
constexpr double iconWidth = 18;
constexpr double iconGap = 8;
constexpr double textSize = 13;

double matchHeight(const QModelIndex&) {
    return MailboxPicker::rowHeight;
}

void paintMatch(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    const MailboxMatch* match = MailboxMatchesModel::matchAt(index);
    if (!match) {
        return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const PickerStyle::RowColours colours = PickerStyle::rowColours(option.palette, selected);
    const QRectF bounds(option.rect);
    // Painted first so that the symbol and path land on top, and over the unpadded bounds so that
    // it spans the row.
    if (selected) {
        PickerStyle::paintSelection(painter, bounds, option.palette);
    }
    const QRectF cell = bounds.adjusted(matchPadding, 0, -matchPadding, 0);
    PickerStyle::paintSymbol(painter, QRectF(cell.left(), cell.top(), iconWidth, cell.height()), "folder",
                             static_cast<int>(textSize), selected ? colours.primary : colours.secondary);
    // The path starts 8 + 18 + 8 = 34 from the row's left edge and ends 8 before its right edge.
    const QRectF label = cell.adjusted(iconWidth + iconGap, 0, 0, 0);
    PickerStyle::paintRuns(painter, label, TextRuns::mailboxPath(*match), textSize, colours, Qt::ElideLeft);
}

} // namespace

MailboxMatchDelegate::MailboxMatchDelegate(QObject* parent)
    : PickerLineDelegate(&matchHeight, &paintMatch, parent) {}

} // namespace kestrova::ui
