#pragma once

#include "ui/pickers/PickerListModel.hpp"

#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace kestrova::ui {

/// A picker's lines as a list model. `Traits` gives each line's plain text (`text`, for display and
/// accessibility), whether it is a heading (`isHeading`), whether it can be selected (`selectable`)
/// and whether two lines are drawn equally high (`sameHeight`).
template <typename Line, typename Traits> class PickerLinesModel final : public PickerListModel {
public:
    using PickerListModel::PickerListModel;

    /// Replaces the lines, repainting the rows of `inView` that changed.
    void setLines(std::vector<Line> lines, RowSpan inView) {
        const std::size_t kept = std::min(lines.size(), lines_.size());
        const bool sameHeights = std::equal(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kept),
                                            lines_.begin(), &Traits::sameHeight);
        std::vector<Line> old;
        replaceLines(
            static_cast<int>(lines.size()), sameHeights, inView,
            [&] { old = std::exchange(lines_, std::move(lines)); },
            [&](int row) {
                return old[static_cast<std::size_t>(row)] != lines_[static_cast<std::size_t>(row)];
            });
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

    bool isHeading(int row) const override {
        const Line* line = lineAt(index(row));
        return line && Traits::isHeading(*line);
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
