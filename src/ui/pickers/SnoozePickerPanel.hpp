#pragma once

#include "app/pickers/SnoozePickerView.hpp"
#include "ui/pickers/PickerListPanel.hpp"
#include "ui/pickers/SnoozeRowDelegate.hpp"

#include <QLabel>

namespace kestrova::ui {

/// The snooze picker's panel: "Snooze until…" over the field for a typed moment, and the rows.
class SnoozePickerPanel final : public PickerListPanel<SnoozePickerView, SnoozeRowsModel> {
public:
    SnoozePickerPanel();

    /// A row's height from a label in the default font, measured once.
    static double measuredRowHeight();

    void show(const std::vector<SnoozeRow>& rows, std::optional<int> highlight) override;
    std::optional<int> selectedRow() const override { return list().selectedRow(); }
    double rowHeight() const override { return measuredRowHeight(); }
    double listInset() const override { return listInset_; }

    const QLabel& title() const { return *title_; }

private:
    QLabel* title_ = nullptr;
};

} // namespace kestrova::ui
