#pragma once

// What the mailbox picker's controller needs of its panel: the panel window for the session, the
// title, the search field, the list of matches with its highlight and the status line.

#include "app/panels/FieldCommand.hpp"
#include "app/panels/KeyPanelWindow.hpp"
#include "app/pickers/MailboxRows.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class MailboxPickerView {
public:
    /// What the panel reports; each hook is optional.
    struct Hooks {
        /// The user changed the search field's text.
        std::function<void()> onTextChanged;
        /// A key of the search field that may be a picker's; whether the picker took it.
        std::function<bool(FieldCommand command)> onFieldCommand;
        /// The lowercased character of a press with Control alone; whether it was taken.
        std::function<bool(const std::string& character)> onControlKey;
        /// A double click on a row, by index. A single click only selects.
        std::function<void(int row)> onDoubleClick;
        /// The panel lost the keyboard.
        std::function<void()> onResignKey;
    };

    virtual ~MailboxPickerView() = default;

    virtual std::shared_ptr<KeyPanelWindow> window() = 0;
    virtual void setHooks(Hooks hooks) = 0;
    virtual void setTitle(const std::string& title) = 0;
    /// Shows the matches, or the status line instead when `status` is given, and highlights a row.
    /// The panel keeps the matches until the next `show` and asks them only for the rows it draws.
    virtual void show(std::shared_ptr<const MailboxRows> matches, const std::optional<std::string>& status,
                      std::optional<int> highlight) = 0;
    /// Selects the row and scrolls it into view; anything else, or nothing, clears the selection.
    virtual void setHighlight(std::optional<int> row) = 0;
    virtual std::optional<int> selectedRow() const = 0;

    virtual std::string fieldText() const = 0;
    /// Replaces the field's text without reporting it as typed.
    virtual void setFieldText(const std::string& text) = 0;

    /// The empty space above the first row and below the last, as the list measured it.
    virtual double listInset() const = 0;
};

} // namespace kestrova
