#pragma once

// What the snooze picker's controller needs of its panel besides what every picker needs: the rows,
// and the two lengths the toolkit measures. A click on a row that cannot be chosen reports nothing.

#include "app/pickers/PickerView.hpp"
#include "core/snooze/SnoozeRow.hpp"

#include <optional>
#include <vector>

namespace kestrova {

class SnoozePickerView : public PickerView {
public:
    /// Shows the rows and highlights one.
    virtual void show(const std::vector<SnoozeRow>& rows, std::optional<int> highlight) = 0;
    virtual std::optional<int> selectedRow() const = 0;

    /// The height of one row; see `SnoozePicker::rowHeight`.
    virtual double rowHeight() const = 0;
    /// The empty space above the first row and below the last, as the list measured it.
    virtual double listInset() const = 0;
};

} // namespace kestrova
