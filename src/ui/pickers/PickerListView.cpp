/*
 * Sets up a transparent list that takes no focus and whose selection is set by highlighting a line
 * or by a click on a selectable row. Highlighting also remembers the line, with any heading above
 * it, as persistent indexes; the scroll that shows them runs at once and again after every resize.
 * The geometry queries turn viewport positions into row numbers for partial repaints, and into the
 * offset from which the inset is measured.
 */
#include "ui/pickers/PickerListView.hpp"

#include "ui/panels/GlassBackground.hpp"
#include "ui/pickers/PickerScrollBar.hpp"

namespace kestrova::ui {

namespace {

/// Rows keep this far from the panel's sides, as the top and bottom keep the inset.
constexpr int sideInset = 10;

} // namespace

PickerListView::PickerListView(double inset, QWidget* parent)
    : QListView(parent), cornerRoom_(new QWidget(this)) {
    const int margin = static_cast<int>(inset);
    setViewportMargins(sideInset, margin, sideInset, margin);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new PickerScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Empty room below the scroll bar, so that it stops short of the panel's rounded corner
    // rather than cut across it.
    cornerRoom_->setFixedHeight(static_cast<int>(GlassBackground::panelRadius));
    addScrollBarWidget(cornerRoom_, Qt::AlignBottom);
    setSpacing(0);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
    // The panel's height follows its rows, down to a single one.
    setMinimumHeight(1);
}

void PickerListView::setReachesPanelBottom(bool reaches) {
    cornerRoom_->setVisible(reaches);
}

std::optional<int> PickerListView::highlight(std::optional<int> line) {
    const auto* lines = dynamic_cast<const PickerListModel*>(model());
    // Without a line, without a `PickerListModel`, or with a row out of range the index is
    // invalid, and the branch below clears the selection.
    const QModelIndex index = line && lines ? lines->index(*line) : QModelIndex();
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsSelectable)) {
        clearSelection();
        // The kept rows are forgotten too: a later resize would otherwise scroll back to a line
        // that is no longer highlighted.
        keepVisible({}, {});
        return std::nullopt;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    keepVisible(lines->isHeading(*line - 1) ? lines->index(*line - 1) : QModelIndex(), index);
    return line;
}

std::optional<int> PickerListView::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? std::nullopt : std::optional(selected.front().row());
}

void PickerListView::keepVisible(const QModelIndex& above, const QModelIndex& index) {
    keptAbove_ = above;
    kept_ = index;
    scrollToKept();
}

// The line comes second so that it wins when the view is too low to hold both it and its heading.
void PickerListView::scrollToKept() {
    if (keptAbove_.isValid()) {
        scrollTo(keptAbove_);
    }
    if (kept_.isValid()) {
        scrollTo(kept_);
    }
}

void PickerListView::resizeEvent(QResizeEvent* event) {
    // The base class adjusts to the new size first; scrolling before that could work from the old
    // scroll range.
    QListView::resizeEvent(event);
    scrollToKept();
}

QItemSelectionModel::SelectionFlags PickerListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsSelectable)) {
        return QItemSelectionModel::NoUpdate;
    }
    return QListView::selectionCommand(index, event);
}

RowSpan PickerListView::rowsInView() const {
    const int count = model() ? model()->rowCount() : 0;
    if (!isVisible()) {
        return {0, count - 1};
    }
    const QRect area = viewport()->rect();
    const QModelIndex top = indexAt(QPoint(area.center().x(), area.top()));
    const QModelIndex bottom = indexAt(QPoint(area.center().x(), area.bottom()));
    // With rows 5 and 12 at the edges this gives 4 to 13. The extra row may fall outside the
    // model, as -1 does when row 0 is at the top, so users of the span must clamp it, as
    // `replaceLines` does. An edge with no row under it falls back to the first or the last row.
    return {top.isValid() ? top.row() - 1 : 0, bottom.isValid() ? bottom.row() + 1 : count - 1};
}

std::optional<double> PickerListView::firstRowTop() const {
    if (!model() || model()->rowCount() == 0) {
        return std::nullopt;
    }
    // `visualRect` is relative to the viewport, so the viewport's own offset, which includes the
    // top margin, is added. Scrolling down makes the result smaller and in time negative.
    return viewport()->geometry().top() + visualRect(model()->index(0, 0)).top();
}

} // namespace kestrova::ui
