#pragma once

// What the Command Palette's controller needs of its panel: the panel window for the session, the
// search field, the list of lines with its highlight, the status line and the footer's chord hint.

#include "app/panels/FieldCommand.hpp"
#include "app/panels/KeyEvent.hpp"
#include "app/panels/KeyPanelWindow.hpp"
#include "app/pickers/PaletteRows.hpp"
#include "core/keys/KeyChord.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class PalettePickerView {
public:
    /// What the panel reports; each hook is optional.
    struct Hooks {
        /// The user changed the search field's text.
        std::function<void()> onTextChanged;
        /// A key of the search field that may be a picker's; whether the picker took it.
        std::function<bool(FieldCommand command)> onFieldCommand;
        /// The lowercased character of a press with Control alone; whether it was taken.
        std::function<bool(const std::string& character)> onControlKey;
        /// A ⌘-shortcut that no edit action took; whether it was taken.
        std::function<bool(const KeyEvent& event)> onCommandKey;
        /// A single click on a row line (never a heading), by line index.
        std::function<void(int line)> onClick;
        /// The panel lost the keyboard.
        std::function<void()> onResignKey;
    };

    virtual ~PalettePickerView() = default;

    virtual std::shared_ptr<KeyPanelWindow> window() = 0;
    virtual void setHooks(Hooks hooks) = 0;
    /// The footer's hint names the chord that closes the palette.
    virtual void setChord(const KeyChord& chord) = 0;
    /// Shows the lines, or the status line instead when `status` is given, and highlights a line.
    /// The panel keeps the lines until the next `show` and asks them only for the lines it draws.
    virtual void show(std::shared_ptr<const PaletteRows> lines, const std::optional<std::string>& status,
                      std::optional<int> highlight) = 0;
    /// Selects the row line and scrolls it into view (with its heading just above it); anything
    /// else, or nothing, clears the selection.
    virtual void setHighlight(std::optional<int> line) = 0;
    virtual std::optional<int> selectedLine() const = 0;

    virtual std::string fieldText() const = 0;
    /// Replaces the field's text without reporting it as typed.
    virtual void setFieldText(const std::string& text) = 0;
    /// Whether the field has the keyboard.
    virtual bool isEditing() const = 0;
    /// Puts the insertion point at `offset` (UTF-16 units) with nothing selected.
    virtual void setCaret(int offset) = 0;

    /// The empty space above the first line and below the last, as the list measured it.
    virtual double listInset() const = 0;
};

} // namespace kestrova
