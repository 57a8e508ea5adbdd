#pragma once

// What the snippet picker's controller needs of its panel: the panel window for the session, the
// search field, the list of lines with its highlight and status line, the preview, and the
// footer's chord hint.

#include "app/panels/FieldCommand.hpp"
#include "app/panels/KeyEvent.hpp"
#include "app/panels/KeyPanelWindow.hpp"
#include "app/pickers/SnippetLines.hpp"
#include "app/pickers/SnippetPreview.hpp"
#include "core/keys/KeyChord.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class SnippetPickerView {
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
        /// A single click on a line that is not a heading, by line index.
        std::function<void(int line)> onClick;
        /// The highlighted line changed; nothing when no line is highlighted.
        std::function<void(std::optional<int> line)> onHighlight;
        /// The panel lost the keyboard.
        std::function<void()> onResignKey;
    };

    virtual ~SnippetPickerView() = default;

    virtual std::shared_ptr<KeyPanelWindow> window() = 0;
    virtual void setHooks(Hooks hooks) = 0;
    /// The footer names the chord that opens and closes the picker.
    virtual void setChord(const KeyChord& chord) = 0;
    /// Shows the lines with the status line over them when `status` is given, and highlights a
    /// line.
    virtual void show(const std::vector<SnippetLine>& lines, const std::optional<std::string>& status,
                      std::optional<int> highlight) = 0;
    /// Selects a line that is not a heading, scrolling its heading into view when it is the first of
    /// its section, and reports it through `onHighlight`; anything else, or nothing, clears the
    /// selection and reports nothing.
    virtual void setHighlight(std::optional<int> line) = 0;
    virtual std::optional<int> selectedLine() const = 0;
    virtual void preview(const SnippetPreview& preview) = 0;

    virtual std::string fieldText() const = 0;
    /// Replaces the field's text without reporting it as typed.
    virtual void setFieldText(const std::string& text) = 0;
};

} // namespace kestrova
