#pragma once

// The mailbox picker behind Move to, Copy to and Go to. An opening shows "Loading mailboxes…" until
// the engine offers Mail's list, keeps what the user types meanwhile, then ranks the list by the
// field's text and ends its session with the chosen mailbox and the opening's mode, or with
// nothing. Nothing is stored. Main thread only.

#include "app/panels/KeyPanelSession.hpp"
#include "app/pickers/MailboxPickerView.hpp"
#include "app/pickers/PickerKeys.hpp"
#include "app/pickers/PickerPanel.hpp"
#include "app/ports/Beeper.hpp"
#include "core/mail/MailboxList.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

class MailboxPicker {
public:
    struct Environment {
        KeyPanelSession::Environment session;
        std::shared_ptr<Beeper> beeper;
        /// Builds the panel, on first use.
        std::function<std::shared_ptr<MailboxPickerView>()> makeView;
    };

    static constexpr double panelWidth = 520;
    static constexpr double rowHeight = 30;
    /// More matches than this scroll.
    static constexpr std::size_t visibleRows = 10;
    /// The title, the search field and the separator above the list.
    static constexpr double headerHeight = 76;
    /// Page Up and Page Down move this many rows.
    static constexpr int pageStep = 10;
    /// Tab is left to the field; Mail's own keys open the picker, so no chord closes it.
    static constexpr PickerKeyRules keyRules{{.page = pageStep}, std::nullopt};
    static constexpr std::string_view loadingStatus = "Loading mailboxes\u2026";
    static constexpr std::string_view noMatchStatus = "No matching mailboxes";

    /// The panel and its session are made on first use.
    explicit MailboxPicker(Environment environment);

    static std::string_view title(MailboxPickerMode mode);
    /// The panel's height for this many matches: room for one to ten rows (one keeps the status
    /// line), the header and the insets.
    static double panelHeight(std::size_t matches, double listInset);
    /// The panel's height with ten rows.
    static double fullHeight(double listInset);

    /// Opens the picker over Mail's window; refused (answered with nothing) while it is open.
    void present(MailboxPickerMode mode, std::int32_t mailPid,
                 std::optional<platform::AXRect> mailWindowFrame, KeyPanelSession::Completion completion);
    /// Mail's mailbox list for this opening; taken only while the picker still waits for it. Stops
    /// the program when called off the main thread.
    void offer(std::vector<MailboxEntry> entries);
    /// Closes the picker with nothing, handing the keyboard back to Mail.
    void dismiss();
    bool isOpen() const;
    /// A key typed for the open picker before it had the keyboard, as if typed into it.
    void typeKey(const KeyEvent& event) { panel_.typeKey(event); }

private:
    MailboxPickerView& view() { return panel_.view(); }
    KeyPanelSession& session() { return panel_.session(); }

    static std::shared_ptr<const MailboxSearch> emptySearch();
    void refresh();
    void place(std::size_t rows);
    void moveHighlight(int step);
    /// Return: picks the highlighted match, or beeps when there is none or the list has not come.
    void pickSelected();
    void pick(int row);

    Environment environment_;
    MailboxPickerMode mode_ = MailboxPickerMode::moveTo;
    /// Shared with the rows shown, which make their matches from it.
    std::shared_ptr<const MailboxSearch> search_ = emptySearch();
    /// What the panel shows.
    std::shared_ptr<const MailboxRows> rows_ = std::make_shared<const MailboxRows>(search_, "");
    PickerPanel<MailboxPickerView> panel_;
};

} // namespace kestrova
