#pragma once

// The picker hub as the application delegate sees it: the engine's picker presenter, plus what the
// delegate hands the palette and the snippet picker each time one opens.

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/snippets/SnippetLibrary.hpp"
#include "engine/pickers/PickerPresenting.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class Pickers : public PickerPresenting {
public:
    struct PaletteSetup {
        EffectiveKeymap keymap;
        std::optional<LayoutFallback> layout;
    };
    struct SnippetSetup {
        SnippetLibrary library;
        /// Snippet ids, most recently inserted first.
        std::vector<std::string> recent;
        EffectiveKeymap keymap;
        std::optional<LayoutFallback> layout;
    };

    /// Called each time the palette opens.
    virtual void setPaletteSetup(std::function<PaletteSetup()> setup) = 0;
    /// Called each time the snippet picker opens.
    virtual void setSnippetSetup(std::function<SnippetSetup()> setup) = 0;
    /// The palette's and the snippet picker's entries that open the Settings window.
    virtual void setPaletteOpenSettings(std::function<void()> open) = 0;
    virtual void setSnippetsOpenSettings(std::function<void()> open) = 0;
    /// The id of the snippet last chosen in the snippet picker.
    virtual std::optional<std::string> lastPickedSnippet() const = 0;
};

} // namespace kestrova
