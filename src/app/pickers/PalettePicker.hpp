#pragma once

// The Command Palette's controller. Each opening shows the Commands and actions at once, takes in
// Mail's mailbox lists when the engine has read them (keeping the highlighted item), turns keys and
// clicks into highlight moves and picks, and ends its session with a Command, a mailbox or nothing.
// The recent Commands and actions are stored under "paletteRecents". Main thread only.

#include "app/panels/KeyPanelSession.hpp"
#include "app/pickers/PalettePickerView.hpp"
#include "app/pickers/PickerKeys.hpp"
#include "app/pickers/PickerPanel.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/ports/Beeper.hpp"
#include "core/palette/CommandPalette.hpp"
#include "core/palette/PaletteRecents.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

class PalettePicker {
public:
    /// The keymap whose keys the rows show and whose chord closes the palette, and the layout
    /// fallback of the current keyboard layout (none without a layout scan).
    using Setup = Pickers::PaletteSetup;

    struct Environment {
        KeyPanelSession::Environment session;
        std::shared_ptr<platform::UserDefaults> defaults;
        std::shared_ptr<Beeper> beeper;
        /// Builds the panel, on first use.
        std::function<std::shared_ptr<PalettePickerView>()> makeView;
    };

    static constexpr std::string_view recentsKey = "paletteRecents";
    static constexpr std::string_view noMatchStatus = "No matching commands";
    /// Page Up and Page Down move this many rows.
    static constexpr int pageStep = 9;
    static constexpr PickerKeyRules keyRules{{.tab = true, .page = pageStep}, ChordAction::commandPalette};

    /// Reads the stored recents; the panel and its session are made on first use.
    explicit PalettePicker(Environment environment);

    /// Runs when the user picks "Kestrova Settings…".
    std::function<void()> onOpenSettings;

    /// Opens the palette over Mail's window; refused (answered with nothing) while it is open.
    void present(Setup setup, std::int32_t mailPid, std::optional<platform::AXRect> mailWindowFrame,
                 KeyPanelSession::Completion completion);
    /// Mail's mailbox lists: the Go to list and the Move to / Copy to list. Ignored once the palette
    /// has closed. Stops the program when called off the main thread.
    void offer(const std::vector<MailboxEntry>& goTo, const std::vector<MailboxEntry>& fileTo);
    /// Closes the palette with nothing, handing the keyboard back to Mail.
    void dismiss();
    bool isOpen() const;
    /// A key typed for the open picker before it had the keyboard, as if typed into it.
    void typeKey(const KeyEvent& event) { panel_.typeKey(event); }

private:
    PalettePickerView& view() { return panel_.view(); }
    KeyPanelSession& session() { return panel_.session(); }

    void refresh(const std::optional<PaletteItem>& keep);
    std::optional<PaletteItem> highlightedItem() const;
    /// What the row at the line stands for; nothing for a heading or a line outside the list.
    const PaletteItem* itemAt(int line) const;
    void moveHighlight(int step);
    /// Return: picks the highlighted line, or beeps when there is none.
    void pickSelected();
    void pick(int line);
    void remember(const PaletteItem& item);
    std::shared_ptr<const CommandPalette> makePalette(const std::vector<MailboxEntry>& goTo,
                                                      const std::vector<MailboxEntry>& fileTo) const;

    Environment environment_;
    PaletteRecents recents_;
    Setup setup_;
    /// Shared with the lines shown, which make their rows from it.
    std::shared_ptr<const CommandPalette> palette_;
    /// What the panel shows; nothing before the first opening.
    std::shared_ptr<const PaletteRows> lines_;
    PickerPanel<PalettePickerView> panel_;
};

} // namespace kestrova
