#pragma once

// What the snooze picker's controller needs of its panel: the panel window for the session, the
// typed text, the rows with their highlight, and the two lengths the toolkit measures.

#include "app/panels/FieldCommand.hpp"
#include "app/panels/KeyPanelWindow.hpp"
#include "core/snooze/SnoozeRow.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class SnoozePickerView {
public:
    /// What the panel reports; each hook is optional.
    struct Hooks {
        /// The user changed the field's text.
        std::function<void()> onTextChanged;
        /// A key of the field that may be the picker's; whether the picker took it.
        std::function<bool(FieldCommand command)> onFieldCommand;
        /// The lowercased character of a press with Control alone; whether it was taken.
        std::function<bool(const std::string& character)> onControlKey;
        /// A single click on a row that can be chosen, by index.
        std::function<void(int row)> onClick;
        /// The panel lost the keyboard.
        std::function<void()> onResignKey;
    };

    virtual ~SnoozePickerView() = default;

    virtual std::shared_ptr<KeyPanelWindow> window() = 0;
    virtual void setHooks(Hooks hooks) = 0;
    /// Shows the rows and highlights one.
    virtual void show(const std::vector<SnoozeRow>& rows, std::optional<int> highlight) = 0;
    /// Selects a row that can be chosen and scrolls it into view; anything else, or nothing, clears
    /// the selection.
    virtual void setHighlight(std::optional<int> row) = 0;
    virtual std::optional<int> selectedRow() const = 0;

    virtual std::string fieldText() const = 0;
    /// Replaces the field's text without reporting it as typed.
    virtual void setFieldText(const std::string& text) = 0;

    /// The height of one row; see `SnoozePicker::rowHeight`.
    virtual double rowHeight() const = 0;
    /// The empty space above the first row and below the last, as the list measured it.
    virtual double listInset() const = 0;
};

} // namespace kestrova
