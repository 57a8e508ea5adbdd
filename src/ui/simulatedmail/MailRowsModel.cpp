/*
 * Holds the rows behind a list view and announces a new set with no signal when it is equal, a
 * data change when only the contents differ, and a reset when the count does.
 */
#include "ui/simulatedmail/MailRowsModel.hpp"

namespace kestrova::ui {

void MailRowsModel::setRows(std::vector<MailWindowRow> rows) {
    if (rows == rows_) {
        return;
    }
    // Two empty lists were equal above, so there is a last row here.
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int MailRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MailRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return QString::fromStdString(rowAt(index.row()).title);
}

} // namespace kestrova::ui
