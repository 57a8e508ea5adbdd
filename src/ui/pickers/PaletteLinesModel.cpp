#include "ui/pickers/PaletteLinesModel.hpp"

namespace kestrova::ui {

void PaletteLinesModel::setLines(std::shared_ptr<const PaletteRows> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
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
