#pragma once

// What the snippet picker's controller needs of its panel besides what every picker needs: the
// list of lines with its status line, the preview, and the footer's chord hint. A click on a
// heading reports nothing.

#include "app/pickers/PickerView.hpp"
#include "app/pickers/SnippetLines.hpp"
#include "app/pickers/SnippetPreview.hpp"
#include "core/keys/KeyChord.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class SnippetPickerView : public PickerView {
public:
    /// The footer names the chord that opens and closes the picker, as it is pressed ("⌘⇧,").
    virtual void setChord(const std::string& chord) = 0;
    /// Shows the lines with the status line over them when `status` is given, and highlights a
    /// line.
    virtual void show(const std::vector<SnippetLine>& lines, const std::optional<std::string>& status,
                      std::optional<int> highlight) = 0;
    virtual std::optional<int> selectedLine() const = 0;
    virtual void preview(const SnippetPreview& preview) = 0;
};

} // namespace kestrova
