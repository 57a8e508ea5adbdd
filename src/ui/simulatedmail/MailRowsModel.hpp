#pragma once

#include "ui/simulatedmail/MailWindowRows.hpp"

#include <QAbstractListModel>
#include <vector>

namespace kestrova::ui {

/// The rows of one of the simulated Mail's lists, for a `QListView`; `MailRowDelegate` draws them.
class MailRowsModel final : public QAbstractListModel {
public:
    /// The row's `MailWindowRow`, through `rowAt`; the display role holds its title.
    using QAbstractListModel::QAbstractListModel;

    /// Takes the rows; a list that did not change is left alone, so the view keeps its scroll.
    void setRows(std::vector<MailWindowRow> rows);
    const MailWindowRow& rowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<MailWindowRow> rows_;
};

} // namespace kestrova::ui
