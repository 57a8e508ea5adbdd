#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace kestrova::ui {

/// A picker's lines as a list model. `Traits` gives each line's plain text (`text`, for display and
/// accessibility) and whether it can be selected (`selectable`).
template <typename Line, typename Traits> class PickerLinesModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    /// Replaces every line with one reset.
    void setLines(std::vector<Line> lines) {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }
    const std::vector<Line>& lines() const { return lines_; }
    /// The line at the index of a view over a model of this kind; nothing outside the lines.
    static const Line* lineAt(const QModelIndex& index) {
        const auto* model = dynamic_cast<const PickerLinesModel*>(index.model());
        if (!model || !index.isValid() || index.row() >= static_cast<int>(model->lines_.size())) {
            return nullptr;
        }
        return &model->lines_[static_cast<std::size_t>(index.row())];
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const Line* line = lineAt(index);
        if (!line || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
            return {};
        }
        return Traits::text(*line);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const Line* line = lineAt(index);
        if (!line) {
            return Qt::NoItemFlags;
        }
        return Traits::selectable(*line) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
    }

private:
    std::vector<Line> lines_;
};

} // namespace kestrova::ui
