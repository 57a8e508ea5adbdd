/*
 * Serves the pane's rows to the list view, with Qt's own roles for display, accessibility and
 * tooltip, and extra roles that give the delegate its caption and mark and the pane a snippet's
 * id.
 */
#include "ui/settings/SnippetRowsModel.hpp"

namespace kestrova::ui {

namespace {

QString rowText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void SnippetRowsModel::setRows(std::vector<SnippetsPaneContent::Row> rows) {
    if (rows == rows_) {
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SnippetRowsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SnippetRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const SnippetsPaneContent::Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return rowText(row.name);
    case Qt::AccessibleTextRole:
        // The mark is only painted, so a screen reader learns of it from these words.
        return row.localOnly ? rowText(row.name + ", " + std::string(SnippetsPaneContent::localOnlyLabel))
                             : rowText(row.name);
    case Qt::ToolTipRole:
        // An empty variant means no tooltip.
        return row.localOnly ? QVariant(rowText(SnippetsPaneContent::localOnlyHelp)) : QVariant();
    case firstLineRole:
        return rowText(row.firstLine);
    case localOnlyRole:
        return row.localOnly;
    case idRole:
        return rowText(row.id);
    default:
        return {};
    }
}

} // namespace kestrova::ui
