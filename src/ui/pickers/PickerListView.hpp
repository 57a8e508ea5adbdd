#pragma once

#include "ui/pickers/PickerListModel.hpp"

#include <QListView>
#include <optional>

namespace kestrova::ui {

/// The list of a picker: transparent, never taking the keyboard (it stays in the search field),
/// one selected row at most, scrolling vertically only, with `inset` points of empty space above
/// the first row and below the last.
class PickerListView final : public QListView {
public:
    PickerListView(double inset, QWidget* parent);

    /// Whether the list ends at the panel's bottom, whose rounded corner its scroll bar then keeps
    /// clear of; it does until told otherwise.
    void setReachesPanelBottom(bool reaches);
    /// The top of the first row, in the list's own coordinates; nothing without rows.
    std::optional<double> firstRowTop() const;
    /// The rows the list shows now, one more at either end; every row while the list is hidden.
    RowSpan rowsInView() const;
    /// Selects the line when its model lets it be selected and keeps it in view, with the heading
    /// just above it when there is one; anything else, or nothing, clears the selection. The line
    /// now selected.
    std::optional<int> highlight(std::optional<int> line);
    /// The selected row; nothing when none is.
    std::optional<int> selectedRow() const;
    /// Scrolls `above` (when valid) and then `index` into view, now and again whenever the list
    /// changes size, since the panel takes its new height only after its rows are shown.
    void keepVisible(const QModelIndex& above, const QModelIndex& index);

protected:
    /// A click on a heading or beside the rows leaves the selection as it is.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrollToKept();

    QWidget* cornerRoom_;
    QPersistentModelIndex keptAbove_;
    QPersistentModelIndex kept_;
};

} // namespace kestrova::ui
