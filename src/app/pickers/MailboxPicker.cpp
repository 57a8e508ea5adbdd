/*
 * Runs one opening of the mailbox picker at a time, from an empty loading state to a pick or a
 * dismissal. present resets the search, rows and status, offer swaps in the real list and reveals
 * the panel, and from then on each text change rebuilds the rows through refresh. Key moves and
 * picks count only once the panel is shown, and rows_ is the same object the view was given, so a
 * row number from the view can index it directly.
 */
#include "app/pickers/MailboxPicker.hpp"

#include "platform/dispatch/MainThreadCheck.hpp"

#include <algorithm>

namespace kestrova {

// environment_ is declared before panel_, whose setup reads it. The callbacks capture this, so the
// picker must stay at one address for as long as the panel can call them.
MailboxPicker::MailboxPicker(Environment environment)
    : environment_(std::move(environment)),
      panel_(environment_.session, environment_.makeView,
             {keyRules, [this](int step) { moveHighlight(step); }, [this] { pickSelected(); },
              [this] {
                  // While loading the text just waits in the field for the list.
                  if (panel_.isShown()) {
                      refresh();
                  }
              }},
             [this](PickerView::Hooks& hooks) { hooks.onDoubleClick = [this](int row) { pick(row); }; }) {}

std::string_view MailboxPicker::title(MailboxPickerMode mode) {
    switch (mode) {
    case MailboxPickerMode::moveTo:
        return "Move to\u2026";
    case MailboxPickerMode::copyTo:
        return "Copy to\u2026 (label)";
    case MailboxPickerMode::goTo:
        return "Go to\u2026";
    }
    return "";
}

double MailboxPicker::panelHeight(std::size_t matches, double listInset) {
    // At least one row keeps room for the status line: no matches give 30 + 76 = 106 points plus
    // the insets, and 25 matches count as 10 rows, 376 points plus the insets.
    const std::size_t rows = std::clamp<std::size_t>(matches, 1, visibleRows);
    return static_cast<double>(rows) * rowHeight + 2 * listInset + headerHeight;
}

double MailboxPicker::fullHeight(double listInset) {
    return panelHeight(visibleRows, listInset);
}

bool MailboxPicker::isOpen() const {
    return panel_.isOpen();
}

void MailboxPicker::present(MailboxPickerMode mode, std::int32_t mailPid,
                            std::optional<platform::AXRect> mailWindowFrame,
                            KeyPanelSession::Completion completion) {
    // The session stays loading, and the panel hidden for a moment, until the list arrives.
    panel_.open(mailPid, mailWindowFrame, std::move(completion), [&] {
        mode_ = mode;
        // Drops the list of the previous opening, so its mailboxes cannot show up while the new
        // list is still loading.
        search_ = emptySearch();
        view().setTitle(std::string(title(mode)));
        rows_ = std::make_shared<const MailboxRows>(search_, "");
        view().show(rows_, std::string(loadingStatus), std::nullopt);
        place(0);
    });
}

void MailboxPicker::offer(std::vector<MailboxEntry> entries) {
    platform::requireMainThread(panel_.schedule(), "MailboxPicker::offer");
    // A second list, or one that comes after the user left, is not this opening's.
    if (!panel_.isLoading()) {
        return;
    }
    search_ = std::make_shared<const MailboxSearch>(std::move(entries));
    session().reveal();
    refresh();
}

void MailboxPicker::dismiss() {
    panel_.dismiss("MailboxPicker::dismiss");
}

std::shared_ptr<const MailboxSearch> MailboxPicker::emptySearch() {
    return std::make_shared<const MailboxSearch>(std::vector<MailboxEntry>{});
}

void MailboxPicker::refresh() {
    // Reads the field's current text, so whatever was typed during loading already filters the
    // first list shown.
    rows_ = std::make_shared<const MailboxRows>(search_, view().fieldText());
    if (rows_->empty()) {
        view().show(rows_, std::string(noMatchStatus), std::nullopt);
    } else {
        // Every rebuild highlights the best match again, since the old row number may now stand
        // for another mailbox.
        view().show(rows_, std::nullopt, 0);
    }
    place(rows_->size());
}

void MailboxPicker::place(std::size_t rows) {
    const double inset = view().listInset();
    // The session gets the full height along with the current one, both worked out from the same
    // inset.
    session().position(panelWidth, panelHeight(rows, inset), fullHeight(inset));
}

void MailboxPicker::moveHighlight(int step) {
    // The empty check also protects the clamp below, whose upper bound would be -1 with no rows.
    if (!panel_.isShown() || rows_->empty()) {
        return;
    }
    const int count = static_cast<int>(rows_->size());
    // With nothing selected, ↓ starts before the first row and ↑ after the last.
    const int from = view().selectedRow().value_or(step > 0 ? -1 : count);
    // With four rows and nothing selected, a step of 1 gives row 0 and -1 gives row 3; a page step
    // of 10 gives 9, clamped to 3.
    view().setHighlight(std::clamp(from + step, 0, count - 1));
}

void MailboxPicker::pickSelected() {
    const std::optional<int> selected = view().selectedRow();
    if (panel_.isShown() && selected) {
        pick(*selected);
    } else {
        environment_.beeper->beep();
    }
}

void MailboxPicker::pick(int row) {
    // Double clicks arrive here directly, without the checks in pickSelected, so the state and the
    // row are tested again before indexing.
    if (!panel_.isShown() || row < 0 || row >= static_cast<int>(rows_->size())) {
        return;
    }
    // The pick carries the mode set by present, so the receiver knows what to do with the mailbox;
    // true hands the keyboard back to Mail.
    session().finish(Pick::mailbox((*rows_)[static_cast<std::size_t>(row)].entry, mode_), true);
}

} // namespace kestrova
