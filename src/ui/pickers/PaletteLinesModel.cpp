#include "ui/pickers/PaletteLinesModel.hpp"

namespace kestrova::ui {

void PaletteLinesModel::setLines(std::vector<PaletteLine> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

const PaletteLine* PaletteLinesModel::lineAt(const QModelIndex& index) {
    const auto* model = dynamic_cast<const PaletteLinesModel*>(index.model());
    if (!model || !index.isValid() || index.row() >= static_cast<int>(model->lines_.size())) {
        return nullptr;
    }
    return &model->lines_[static_cast<std::size_t>(index.row())];
}

int PaletteLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant PaletteLinesModel::data(const QModelIndex& index, int role) const {
    const PaletteLine* line = lineAt(index);
    if (!line || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    if (const PaletteLine::Heading* heading = line->asHeading()) {
        return QString::fromUtf8(PaletteLines::headingText(heading->section));
    }
    return QString::fromStdString(line->asRow()->title);
}

Qt::ItemFlags PaletteLinesModel::flags(const QModelIndex& index) const {
    const PaletteLine* line = lineAt(index);
    if (!line) {
        return Qt::NoItemFlags;
    }
    return line->asRow() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

} // namespace kestrova::ui
