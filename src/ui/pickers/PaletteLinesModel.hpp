#pragma once

#include "app/pickers/PaletteRows.hpp"
#include "ui/pickers/PickerListModel.hpp"

#include <memory>

namespace kestrova::ui {

/// The palette's lines as a list model over the controller's lines, which make a row only when the
/// list draws it. Headings cannot be selected. The display text is the plain text of the line (the
/// heading, or the row's title).
class PaletteLinesModel final : public PickerListModel {
public:
    using PickerListModel::PickerListModel;

    /// Replaces the lines, repainting the rows of `inView` that changed.
    void setLines(std::shared_ptr<const PaletteRows> lines, RowSpan inView);
    /// The line at the index of a view over this model; nothing outside the lines.
    static const PaletteLine* lineAt(const QModelIndex& index);
    /// Whether the index is a heading's, without making the line; false outside the lines.
    static bool isHeadingAt(const QModelIndex& index);
    bool isHeading(int row) const override { return isHeadingAt(index(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    /// The lines behind the index of a view over this model; nothing outside the lines.
    static const PaletteRows* linesOf(const QModelIndex& index);

    std::shared_ptr<const PaletteRows> lines_;
};

} // namespace kestrova::ui
