#include "app/pickers/MailboxPicker.hpp"

#include "app/pickers/MainThreadCheck.hpp"

#include <algorithm>

namespace kestrova {

MailboxPicker::MailboxPicker(Environment environment) : environment_(std::move(environment)) {}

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
    const std::size_t rows = std::clamp<std::size_t>(matches, 1, visibleRows);
    return static_cast<double>(rows) * rowHeight + 2 * listInset + headerHeight;
}

double MailboxPicker::fullHeight(double listInset) {
    return panelHeight(visibleRows, listInset);
}

void MailboxPicker::makeView() {
    view_ = environment_.makeView();
    session_ = KeyPanelSession::make(view_->window(), environment_.session);
    view_->setHooks({
        .onTextChanged =
            [this] {
                // While loading the text just waits in the field for the list.
                if (isShown()) {
                    refresh();
                }
            },
        .onFieldCommand = [this](FieldCommand command) { return fieldCommand(command); },
        .onControlKey = [this](const std::string& character) { return controlKey(character); },
        .onDoubleClick = [this](int row) { pick(row); },
        .onResignKey = [this] { session_->windowDidResignKey(); },
    });
}

MailboxPickerView& MailboxPicker::view() {
    if (!view_) {
        makeView();
    }
    return *view_;
}

KeyPanelSession& MailboxPicker::session() {
    if (!session_) {
        makeView();
    }
    return *session_;
}

bool MailboxPicker::isOpen() const {
    return session_ && session_->state() != KeyPanelSession::State::idle;
}

bool MailboxPicker::isShown() const {
    return session_ && session_->state() == KeyPanelSession::State::shown;
}

void MailboxPicker::present(MailboxPickerMode mode, std::int32_t mailPid,
                            std::optional<platform::AXRect> mailWindowFrame,
                            KeyPanelSession::Completion completion) {
    if (!session().begin(mailPid, mailWindowFrame, std::move(completion))) {
        return;
    }
    mode_ = mode;
    search_ = MailboxSearch({});
    matches_.clear();
    view().setTitle(std::string(title(mode)));
    view().setFieldText("");
    view().show({}, std::string(loadingStatus), std::nullopt);
    place(0);
    // The session stays loading, and the panel hidden for a moment, until the list arrives.
    session().takeFocus();
}

void MailboxPicker::offer(std::vector<MailboxEntry> entries) {
    requireMainThread(*environment_.session.schedule, "MailboxPicker::offer");
    // A second list, or one that comes after the user left, is not this opening's.
    if (!session_ || session_->state() != KeyPanelSession::State::loading) {
        return;
    }
    search_ = MailboxSearch(std::move(entries));
    session_->reveal();
    refresh();
}

void MailboxPicker::dismiss() {
    requireMainThread(*environment_.session.schedule, "MailboxPicker::dismiss");
    if (session_) {
        session_->finish(std::nullopt, true);
    }
}

void MailboxPicker::refresh() {
    matches_ = search_.results(view().fieldText());
    if (matches_.empty()) {
        view().show(matches_, std::string(noMatchStatus), std::nullopt);
    } else {
        view().show(matches_, std::nullopt, 0);
    }
    place(matches_.size());
}

void MailboxPicker::place(std::size_t rows) {
    const double inset = view().listInset();
    session().position(panelWidth, panelHeight(rows, inset), fullHeight(inset));
}

void MailboxPicker::moveHighlight(int step) {
    if (!isShown() || matches_.empty()) {
        return;
    }
    const int count = static_cast<int>(matches_.size());
    // With nothing selected, ↓ starts before the first row and ↑ after the last.
    const int from = view().selectedRow().value_or(step > 0 ? -1 : count);
    view().setHighlight(std::clamp(from + step, 0, count - 1));
}

bool MailboxPicker::fieldCommand(FieldCommand command) {
    switch (command) {
    case FieldCommand::up:
        moveHighlight(-1);
        return true;
    case FieldCommand::down:
        moveHighlight(1);
        return true;
    case FieldCommand::pageUp:
        moveHighlight(-pageStep);
        return true;
    case FieldCommand::pageDown:
        moveHighlight(pageStep);
        return true;
    case FieldCommand::newline: {
        const std::optional<int> selected = view().selectedRow();
        if (isShown() && selected) {
            pick(*selected);
        } else {
            environment_.beeper->beep();
        }
        return true;
    }
    case FieldCommand::cancel:
        session().finish(std::nullopt, true);
        return true;
    case FieldCommand::tab:
    case FieldCommand::backTab:
        return false;
    }
    return false;
}

bool MailboxPicker::controlKey(const std::string& character) {
    if (character == "n" || character == "p") {
        moveHighlight(character == "n" ? 1 : -1);
        return true;
    }
    return false;
}

void MailboxPicker::pick(int row) {
    if (!isShown() || row < 0 || row >= static_cast<int>(matches_.size())) {
        return;
    }
    session().finish(Pick::mailbox(matches_[static_cast<std::size_t>(row)].entry, mode_), true);
}

} // namespace kestrova
