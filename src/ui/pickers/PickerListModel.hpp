#pragma once

#include <QAbstractListModel>
#include <functional>

namespace kestrova::ui {

/// The rows of a picker's list from `first` to `last`, both included; empty when `last` < `first`.
struct RowSpan {
    int first = 0;
    int last = -1;
};

/// A picker's lines as a list model that tells its list only what a keystroke changed, so that the
/// list repaints the rows in view that differ and leaves the rest of the panel alone.
class PickerListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    /// Whether the line at `row` is a section's heading; false outside the lines and in a list
    /// without sections.
    virtual bool isHeading(int /*row*/) const { return false; }

protected:
    /// Swaps in `count` new lines (`swap`). Rows past the shorter list are added or removed; when
    /// every kept row keeps its height (`sameHeights`), only the kept rows in `inView` that
    /// `changed` reports are repainted (the rows out of view are drawn afresh when they scroll in);
    /// otherwise the list lays every row out again. `changed` compares the old and the new line of
    /// a row and runs after `swap`.
    void replaceLines(int count, bool sameHeights, RowSpan inView, const std::function<void()>& swap,
                      const std::function<bool(int row)>& changed);
};

} // namespace kestrova::ui
