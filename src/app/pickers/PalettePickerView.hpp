#pragma once

// What the Command Palette's controller needs of its panel besides what every picker needs: the
// list of lines with the status line, the footer's chord hint and the field's insertion point. A
// click on a heading reports nothing.

#include "app/pickers/PaletteRows.hpp"
#include "app/pickers/PickerView.hpp"
#include "core/keys/KeyChord.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class PalettePickerView : public PickerView {
public:
    /// The footer's hint names the chord that closes the palette, as it is pressed ("⌘K").
    virtual void setChord(const std::string& chord) = 0;
    /// Shows the lines, or the status line instead when `status` is given, and highlights a line.
    /// The panel keeps the lines until the next `show` and asks them only for the lines it draws.
    virtual void show(std::shared_ptr<const PaletteRows> lines, const std::optional<std::string>& status,
                      std::optional<int> highlight) = 0;
    virtual std::optional<int> selectedLine() const = 0;

    /// Whether the field has the keyboard.
    virtual bool isEditing() const = 0;
    /// Puts the insertion point at `offset` (UTF-16 units) with nothing selected.
    virtual void setCaret(int offset) = 0;

    /// The empty space above the first line and below the last, as the list measured it.
    virtual double listInset() const = 0;
};

} // namespace kestrova
