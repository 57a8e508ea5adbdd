#pragma once

// The snooze picker: offers the snooze presets and the moment the typed text means, and ends its
// session with the chosen row's date as it is at the moment of the choice, not when the rows were
// drawn. Main thread only.

#include "app/panels/KeyPanelSession.hpp"
#include "app/pickers/PickerKeys.hpp"
#include "app/pickers/PickerPanel.hpp"
#include "app/pickers/SnoozePickerView.hpp"
#include "app/ports/Beeper.hpp"
#include "core/snooze/SnoozeClock.hpp"
#include "core/snooze/SnoozeRow.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

class SnoozePicker {
public:
    struct Environment {
        KeyPanelSession::Environment session;
        std::shared_ptr<Beeper> beeper;
        /// The present moment with the user's calendar, asked afresh for every refresh and choice.
        std::function<SnoozeClock()> clock;
        /// Builds the panel, on first use.
        std::function<std::shared_ptr<SnoozePickerView>()> makeView;
    };

    static constexpr double panelWidth = 460;
    /// More rows than this scroll.
    static constexpr std::size_t visibleRows = 6;
    /// The title, the field and the separator above the list.
    static constexpr double headerHeight = 76;
    static constexpr std::string_view title = "Snooze until\u2026";
    static constexpr std::string_view placeholder = "tomorrow 9am, jan 20 6pm, 2h\u2026";
    /// Tab and Page Up/Down are left to the field; Mail's own keys open the picker, so no chord
    /// closes it.
    static constexpr PickerKeyRules keyRules{{}, std::nullopt};

    /// The panel and its session are made on first use.
    explicit SnoozePicker(Environment environment);

    /// A row's height from the fitting height of a label in the default label font.
    static double rowHeight(double labelFittingHeight);
    /// The panel's height for this many rows: room for one to six, the header and the insets.
    static double panelHeight(std::size_t rows, double rowHeight, double listInset);
    /// The name of the symbol drawn before a row of this kind.
    static std::string_view symbol(const SnoozeRow::Kind& kind);

    /// Opens the picker over Mail's window with an empty field; refused (answered with nothing)
    /// while it is open, which keeps its text and rows.
    void present(std::int32_t mailPid, std::optional<platform::AXRect> mailWindowFrame,
                 KeyPanelSession::Completion completion);
    /// The engine's word that the picker may show itself; taken only while it is still loading.
    /// Stops the program when called off the main thread.
    void offer();
    /// Closes the picker with nothing, handing the keyboard back to Mail.
    void dismiss();
    bool isOpen() const;
    /// A key typed for the open picker before it had the keyboard, as if typed into it.
    void typeKey(const KeyEvent& event) { panel_.typeKey(event); }

private:
    SnoozePickerView& view() { return panel_.view(); }
    KeyPanelSession& session() { return panel_.session(); }

    void refresh();
    void moveHighlight(int step);
    void pickHighlighted();
    void pick(int row);
    void choose(const SnoozeRow::Kind& kind);

    Environment environment_;
    std::vector<SnoozeRow> rows_;
    /// The kind of the row highlighted when Return came while loading; chosen once shown.
    std::optional<SnoozeRow::Kind> returnPending_;
    PickerPanel<SnoozePickerView> panel_;
};

} // namespace kestrova
