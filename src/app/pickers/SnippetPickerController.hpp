#pragma once

// The snippet picker: each opening ranks the user's snippets at once (there is nothing to load
// from Mail), re-ranks them on every change of the search, previews the highlighted snippet, and
// ends its session with the chosen snippet or with nothing. The chord that opened it closes it.
// Nothing is stored: the recents move when the engine reports the insertion. Main thread only.

#include "app/panels/KeyPanelSession.hpp"
#include "app/pickers/PickerKeys.hpp"
#include "app/pickers/PickerPanel.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/pickers/SnippetPickerView.hpp"
#include "app/ports/Beeper.hpp"
#include "core/snippets/SnippetPicker.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <unicode/locid.h>
#include <vector>

namespace kestrova {

class SnippetPickerController {
public:
    /// The snippets, the recent ids (newest first), the keymap whose chord opens the picker and
    /// the layout fallback of the current keyboard layout (none without a layout scan).
    using Setup = Pickers::SnippetSetup;

    struct Environment {
        KeyPanelSession::Environment session;
        std::shared_ptr<Beeper> beeper;
        /// Orders snippet names.
        icu::Locale locale;
        /// Builds the panel, on first use.
        std::function<std::shared_ptr<SnippetPickerView>()> makeView;
    };

    /// Page Up and Page Down move this many lines.
    static constexpr int pageStep = 9;
    static constexpr PickerKeyRules keyRules{{.tab = true, .page = pageStep}, ChordAction::snippetPicker};

    /// The panel and its session are made on first use.
    explicit SnippetPickerController(Environment environment);

    /// Runs when the user picks "Add snippets in Settings…".
    std::function<void()> onOpenSettings;

    /// Opens the picker over Mail's window, showing its snippets at once; refused (answered with
    /// nothing) while it is open, which keeps its query and lines.
    void present(Setup setup, std::int32_t mailPid, std::optional<platform::AXRect> mailWindowFrame,
                 KeyPanelSession::Completion completion);
    /// Closes the picker with nothing, handing the keyboard back to Mail.
    void dismiss();
    bool isOpen() const;
    /// A key typed for the open picker before it had the keyboard, as if typed into it.
    void typeKey(const KeyEvent& event) { panel_.typeKey(event); }

private:
    SnippetPickerView& view() { return panel_.view(); }
    KeyPanelSession& session() { return panel_.session(); }

    void refresh();
    void moveHighlight(int step);
    /// Return: picks the highlighted line, or beeps when there is none.
    void pickSelected();
    void pick(int line);
    void highlighted(std::optional<int> line);

    Environment environment_;
    Setup setup_;
    SnippetPicker picker_;
    std::vector<SnippetLine> lines_;
    PickerPanel<SnippetPickerView> panel_;
};

} // namespace kestrova
