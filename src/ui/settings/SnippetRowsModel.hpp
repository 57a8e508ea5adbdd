#pragma once

#include "app/settings/SnippetsPaneContent.hpp"

#include <QAbstractListModel>
#include <vector>

namespace kestrova::ui {

/// The Snippets list's rows, replaced whole when they change.
class SnippetRowsModel final : public QAbstractListModel {
public:
    enum Role { firstLineRole = Qt::UserRole + 1, localOnlyRole, idRole };

    using QAbstractListModel::QAbstractListModel;

    /// Resets the view only when the rows differ, so a redraw keeps the list as it is.
    void setRows(std::vector<SnippetsPaneContent::Row> rows);
    const std::vector<SnippetsPaneContent::Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<SnippetsPaneContent::Row> rows_;
};

} // namespace kestrova::ui
