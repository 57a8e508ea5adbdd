/*
 * Keeps the rows in step with the typed text and the clock, and turns a chosen row into the
 * session's result. Opening fills the rows while the session is still loading; offer then reveals
 * the panel and carries out a Return that came early. Clicks and Return pass through pick, and
 * both it and offer end in choose, which works the row out again from the present text and time
 * before finishing.
 */
#include "app/pickers/SnoozePicker.hpp"

#include "app/pickers/HighlightMoves.hpp"
#include "core/snooze/SnoozeMenu.hpp"
#include "engine/pickers/Pick.hpp"
#include "platform/dispatch/MainThreadCheck.hpp"

#include <algorithm>
#include <cmath>

namespace kestrova {

SnoozePicker::SnoozePicker(Environment environment)
    : environment_(std::move(environment)),
      panel_(environment_.session, environment_.makeView,
             // The rows follow the text from the first keystroke, also while loading.
             {keyRules, [this](int step) { moveHighlight(step); }, [this] { pickHighlighted(); },
              [this] { refresh(); }},
             [this](PickerView::Hooks& hooks) { hooks.onClick = [this](int row) { pick(row); }; }) {}

// The label is rounded up and given 14 more, but never less than 30 in all: 17.2 gives 18 + 14 =
// 32, while 14 gives 28 and so 30.
double SnoozePicker::rowHeight(double labelFittingHeight) {
    return std::max(30.0, std::ceil(labelFittingHeight) + 14);
}

// No rows still take the room of one, and more than six take that of six. With rows of 30 and an
// inset of 5, three rows give 90 + 10 + 76 = 176, and nine give 180 + 10 + 76 = 266.
double SnoozePicker::panelHeight(std::size_t rows, double rowHeight, double listInset) {
    const std::size_t shown = std::clamp<std::size_t>(rows, 1, visibleRows);
    return static_cast<double>(shown) * rowHeight + 2 * listInset + headerHeight;
}

std::string_view SnoozePicker::symbol(const SnoozeRow::Kind& kind) {
    if (std::holds_alternative<SnoozeRow::Parsed>(kind)) {
        return "calendar.badge.clock";
    }
    if (std::holds_alternative<SnoozeRow::Unreadable>(kind)) {
        return "questionmark.circle";
    }
    // The other two kinds must be ruled out first, because std::get throws when the variant holds
    // something else.
    switch (std::get<SnoozeRow::Preset>(kind).id) {
    case SnoozePresetID::laterToday:
        return "clock";
    case SnoozePresetID::tomorrow:
        return "sunrise";
    case SnoozePresetID::thisWeekend:
        return "sofa";
    case SnoozePresetID::nextWeek:
        return "briefcase";
    case SnoozePresetID::pickDateTime:
        return "calendar";
    }
    return "";
}

bool SnoozePicker::isOpen() const {
    return panel_.isOpen();
}

void SnoozePicker::present(std::int32_t mailPid, std::optional<platform::AXRect> mailWindowFrame,
                           KeyPanelSession::Completion completion) {
    // The session stays loading, and the panel hidden for a moment, until the engine's word.
    panel_.open(mailPid, mailWindowFrame, std::move(completion), [this] {
        // Drops a Return left over from an earlier opening, which would otherwise choose a row in
        // this one.
        returnPending_.reset();
        refresh();
    });
}

void SnoozePicker::offer() {
    platform::requireMainThread(panel_.schedule(), "SnoozePicker::offer");
    // A second word, or one that comes after the user left, is not this opening's.
    if (!panel_.isLoading()) {
        return;
    }
    session().reveal();
    refresh();
    if (returnPending_) {
        // Copied before the reset, because choose takes a reference and the reset destroys the
        // stored value.
        const SnoozeRow::Kind kind = *returnPending_;
        returnPending_.reset();
        choose(kind);
    }
}

void SnoozePicker::dismiss() {
    panel_.dismiss("SnoozePicker::dismiss");
}

void SnoozePicker::refresh() {
    const SnoozeMenu menu(view().fieldText(), environment_.clock());
    rows_ = menu.rows();
    const std::optional<std::size_t> highlight = menu.highlight();
    view().show(rows_, highlight ? std::optional<int>(static_cast<int>(*highlight)) : std::nullopt);
    // The same two lengths serve the height for the present rows and the height for a full list of
    // six.
    const double height = view().rowHeight();
    const double inset = view().listInset();
    session().position(panelWidth, panelHeight(rows_.size(), height, inset),
                       panelHeight(visibleRows, height, inset));
}

void SnoozePicker::moveHighlight(int step) {
    if (!isOpen()) {
        return;
    }
    const auto selectable = [](const SnoozeRow& row) { return row.isSelectable(); };
    if (const std::optional<int> target =
            HighlightMoves::target(rows_, selectable, view().selectedRow(), step)) {
        view().setHighlight(*target);
    }
}

void SnoozePicker::pickHighlighted() {
    const std::optional<int> selected = view().selectedRow();
    // A Return with no highlight, with a number outside the rows or on a closed picker falls
    // through to the beep. While loading, the kind is kept instead of the number, because typing
    // or offer can rebuild the rows; a later Return replaces it.
    const bool inside = selected && *selected >= 0 && *selected < static_cast<int>(rows_.size());
    if (inside && isOpen() && !panel_.isShown()) {
        // Return while loading: the same kind of row is chosen once the picker shows.
        returnPending_ = rows_[static_cast<std::size_t>(*selected)].kind;
    } else if (inside && panel_.isShown()) {
        pick(*selected);
    } else {
        environment_.beeper->beep();
    }
}

void SnoozePicker::pick(int row) {
    if (!panel_.isShown() || row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    const SnoozeRow& chosen = rows_[static_cast<std::size_t>(row)];
    if (!chosen.isSelectable()) {
        environment_.beeper->beep();
        // Rebuilds rows_, so chosen must not be read after this.
        refresh();
        return;
    }
    choose(chosen.kind);
}

void SnoozePicker::choose(const SnoozeRow::Kind& kind) {
    // The moment a row means moves with the clock: take it as it is now.
    const SnoozeClock clock = environment_.clock();
    // The row is looked up by kind in a fresh menu; if the present text no longer gives such a
    // row, the picker beeps, redraws and stays open.
    const SnoozeMenu menu(view().fieldText(), clock);
    const std::optional<std::size_t> found = menu.firstRow(kind);
    if (!found) {
        environment_.beeper->beep();
        // The kind may refer into rows_, which this replaces, so nothing reads it afterwards.
        refresh();
        return;
    }
    const SnoozeRow& fresh = menu.rows()[*found];
    // The row for picking a date and time is the one kind that may finish without a date; any
    // other row lacking one only beeps.
    const bool asksMail = kind == SnoozeRow::Kind(SnoozeRow::Preset{SnoozePresetID::pickDateTime});
    if (!fresh.date && !asksMail) {
        environment_.beeper->beep();
        return;
    }
    // The calendar comes from the same clock value that gave the date, so the two belong to one
    // moment.
    session().finish(Pick::snooze(fresh.date, clock.calendar()), true);
}

} // namespace kestrova
