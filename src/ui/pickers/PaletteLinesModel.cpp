/*
 * Serves the controller's shared lines as a flat list of headings and rows. Index lookups go
 * through linesOf(), which checks the model's kind and the row's range, so lineAt(), isHeadingAt()
 * and flags() share one rule for bad indexes. Questions about a line's kind use isHeading() on the
 * set and do not fetch the line.
 */
#include "ui/pickers/PaletteLinesModel.hpp"

#include <algorithm>

namespace kestrova::ui {

void PaletteLinesModel::setLines(std::shared_ptr<const PaletteRows> lines, RowSpan inView) {
    std::shared_ptr<const PaletteRows> old = lines_;
    const std::size_t count = lines ? lines->size() : 0;
    // Headings are lower than rows; a heading that moves moves every row below it.
    bool sameHeights = old != nullptr;
    // Compares only the positions both sets have and stops at the first difference. Heading, row,
    // row against heading, row, heading, row differs at index 2. A null old set ends the loop
    // before its size is read, and null new lines give a count of 0.
    for (std::size_t line = 0; sameHeights && line < std::min(count, old->size()); ++line) {
        sameHeights = old->isHeading(line) == lines->isHeading(line);
    }
    replaceLines(
        static_cast<int>(count), sameHeights, inView, [&] { lines_ = std::move(lines); },
        [&](int row) {
            // Needs the swap done first; before it, lines_ and `old` are the same set and no row
            // would differ.
            return (*old)[static_cast<std::size_t>(row)] != (*lines_)[static_cast<std::size_t>(row)];
        });
}

const PaletteRows* PaletteLinesModel::linesOf(const QModelIndex& index) {
    const auto* model = dynamic_cast<const PaletteLinesModel*>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount()) {
        return nullptr;
    }
    return model->lines_.get();
}

const PaletteLine* PaletteLinesModel::lineAt(const QModelIndex& index) {
    const PaletteRows* lines = linesOf(index);
    return lines ? &(*lines)[static_cast<std::size_t>(index.row())] : nullptr;
}

bool PaletteLinesModel::isHeadingAt(const QModelIndex& index) {
    const PaletteRows* lines = linesOf(index);
    return lines && lines->isHeading(static_cast<std::size_t>(index.row()));
}

int PaletteLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !lines_ ? 0 : static_cast<int>(lines_->size());
}

QVariant PaletteLinesModel::data(const QModelIndex& index, int role) const {
    // The role is tested first, so requests for other roles do not fetch a line.
    const PaletteLine* line =
        role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? lineAt(index) : nullptr;
    if (!line) {
        return {};
    }
    if (const PaletteLine::Heading* heading = line->asHeading()) {
        return QString::fromUtf8(PaletteLines::headingText(heading->section));
    }
    return QString::fromStdString(line->asRow()->title);
}

Qt::ItemFlags PaletteLinesModel::flags(const QModelIndex& index) const {
    if (!linesOf(index)) {
        return Qt::NoItemFlags;
    }
    return isHeadingAt(index) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace kestrova::ui
