#pragma once

#include "app/pickers/PaletteLines.hpp"

#include <QAbstractListModel>
#include <vector>

namespace kestrova::ui {

/// The palette's lines as a list model. Headings cannot be selected. The display text is the
/// plain text of the line (the heading, or the row's title).
class PaletteLinesModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    /// Replaces every line with one reset.
    void setLines(std::vector<PaletteLine> lines);
    const std::vector<PaletteLine>& lines() const { return lines_; }
    /// The line at the index of a view over this model; nothing outside the lines.
    static const PaletteLine* lineAt(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<PaletteLine> lines_;
};

} // namespace kestrova::ui
