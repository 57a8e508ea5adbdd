/*
 * Draws a snooze row in one pass: the symbol first, which yields the cell left for text, then the
 * moment at the right, then the title in the room that remains. Every row has the same height,
 * which the panel measures once. The delegate holds no state and passes its two free functions to
 * PickerLineDelegate.
 */
#include "ui/pickers/SnoozeRowDelegate.hpp"

#include "app/pickers/SnoozePicker.hpp"
#include "app/pickers/TextRuns.hpp"
#include "ui/pickers/PickerStyle.hpp"
#include "ui/pickers/SnoozePickerPanel.hpp"

#include <QPainter>
#include <algorithm>

namespace kestrova::ui {

namespace {

constexpr double snoozeDetailGap = 12;
constexpr double detailTrailing = 4;
constexpr double snoozeTextSize = 13;

// A parsed row's title is semibold and any other's medium; a row that cannot be selected is drawn
// in the secondary tone.
std::vector<TextRun> titleRuns(const SnoozeRow& row) {
    const std::vector<int> positions(row.highlights.begin(), row.highlights.end());
    const bool parsed = std::holds_alternative<SnoozeRow::Parsed>(row.kind);
    return TextRuns::title(row.title, positions, parsed ? TextRun::Weight::semibold : TextRun::Weight::medium,
                           row.isSelectable() ? TextRun::Tone::primary : TextRun::Tone::secondary);
}

double snoozeRowHeight(const QModelIndex&) {
    return SnoozePickerPanel::measuredRowHeight();
}

void paintSnoozeRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    const SnoozeRow* row = SnoozeRowsModel::lineAt(index);
    if (!row) {
        return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const PickerStyle::RowColours colours = PickerStyle::rowColours(option.palette, selected);
    const QRectF cell =
        PickerStyle::paintSymbolRow(painter, QRectF(option.rect), SnoozePicker::symbol(row->kind),
                                    static_cast<int>(snoozeTextSize), selected, option.palette);
    // The moment never gives way; the title does.
    const std::vector<TextRun> detail{{row->detail, TextRun::Weight::regular, TextRun::Tone::secondary}};
    const double detailWidth = row->detail.empty() ? 0 : PickerStyle::width(detail, snoozeTextSize);
    // The moment is placed from the right edge. In a cell from 40 to 300 with a moment 80 wide, it
    // starts at 300 - 4 - 80 = 216, and the title gets 216 - 12 - 40 = 164. With no moment the
    // width is 0, but the 16 points of margin and gap stay free.
    const double detailLeft = cell.right() - detailTrailing - detailWidth;
    PickerStyle::paintRuns(painter, QRectF(detailLeft, cell.top(), detailWidth, cell.height()), detail,
                           snoozeTextSize, colours, Qt::ElideRight);
    const double left = cell.left();
    // A moment wider than the cell would make this negative; the title then gets no width at all.
    const double room = std::max(0.0, detailLeft - snoozeDetailGap - left);
    PickerStyle::paintRuns(painter, QRectF(left, cell.top(), room, cell.height()), titleRuns(*row),
                           snoozeTextSize, colours, Qt::ElideRight);
}

} // namespace

SnoozeRowDelegate::SnoozeRowDelegate(QObject* parent)
    : PickerLineDelegate(&snoozeRowHeight, &paintSnoozeRow, parent) {}

} // namespace kestrova::ui
