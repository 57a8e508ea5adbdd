#pragma once

// What every picker's controller needs of its panel: the panel window for the session, the search
// field, the highlight in the list, and the hooks through which the panel reports the user. Each
// picker's view adds what only it shows.

#include "app/panels/FieldCommand.hpp"
#include "app/panels/KeyEvent.hpp"
#include "app/panels/KeyPanelWindow.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class PickerView {
public:
    /// What the panel reports; each hook is optional, and a picker sets only those it takes.
    struct Hooks {
        /// The user changed the search field's text.
        std::function<void()> onTextChanged;
        /// A key of the search field that may be a picker's; whether the picker took it.
        std::function<bool(FieldCommand command)> onFieldCommand;
        /// The lowercased character of a press with Control alone; whether it was taken.
        std::function<bool(const std::string& character)> onControlKey;
        /// A ⌘-shortcut that no edit action took; whether it was taken.
        std::function<bool(const KeyEvent& event)> onCommandKey;
        /// A single click on a line that can be highlighted, by line index.
        std::function<void(int line)> onClick;
        /// A double click on a line, by line index.
        std::function<void(int line)> onDoubleClick;
        /// The highlighted line changed; nothing when no line is highlighted.
        std::function<void(std::optional<int> line)> onHighlight;
        /// The panel lost the keyboard.
        std::function<void()> onResignKey;
    };

    virtual ~PickerView() = default;

    virtual std::shared_ptr<KeyPanelWindow> window() = 0;
    virtual void setHooks(Hooks hooks) = 0;
    /// Selects the line when it can be highlighted and scrolls it into view (with the heading just
    /// above it, when there is one); anything else, or nothing, clears the selection. Either way
    /// `onHighlight` hears what is highlighted now.
    virtual void setHighlight(std::optional<int> line) = 0;

    virtual std::string fieldText() const = 0;
    /// Replaces the field's text without reporting it as typed.
    virtual void setFieldText(const std::string& text) = 0;
};

} // namespace kestrova
