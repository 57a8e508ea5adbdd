/*
 * Turns a set of snippets and the typed search into the picker's lines, and a click or Return into
 * the session's result. An opening replaces the setup and the ranking picker first, then refresh
 * rebuilds lines_, and the line numbers the view reports are read against lines_ from then on.
 * Clicks and Return meet in pick, while highlight reports go to highlighted, which chooses what
 * the preview shows.
 */
#include "app/pickers/SnippetPickerController.hpp"

#include "app/pickers/HighlightMoves.hpp"

#include <algorithm>

namespace kestrova {

// The picker is built from setup_, so setup_ must stay declared before picker_. The callbacks hold
// this, so the controller must keep its address while the panel can call them.
SnippetPickerController::SnippetPickerController(Environment environment)
    : environment_(std::move(environment)), setup_{{}, {}, EffectiveKeymap::gmail(), std::nullopt},
      picker_(setup_.library, setup_.recent, environment_.locale),
      panel_(environment_.session, environment_.makeView,
             {keyRules, [this](int step) { moveHighlight(step); }, [this] { pickSelected(); },
              [this] { refresh(); }},
             [this](PickerView::Hooks& hooks) {
                 hooks.onClick = [this](int line) { pick(line); };
                 hooks.onHighlight = [this](std::optional<int> line) { highlighted(line); };
             }) {}

bool SnippetPickerController::isOpen() const {
    return panel_.isOpen();
}

void SnippetPickerController::present(Setup setup, std::int32_t mailPid,
                                      std::optional<platform::AXRect> mailWindowFrame,
                                      KeyPanelSession::Completion completion) {
    // The setup is replaced inside the callback, not before the call, so a refused opening leaves
    // the open picker's snippets alone.
    panel_.open(mailPid, mailWindowFrame, std::move(completion), [&] {
        setup_ = std::move(setup);
        panel_.readChord(setup_.keymap, setup_.layout);
        // Reads setup_, not the parameter, which has just been moved from.
        picker_ = SnippetPicker(setup_.library, setup_.recent, environment_.locale);
        // Nothing to wait for: the snippets show at once.
        session().reveal();
        refresh();
    });
}

void SnippetPickerController::dismiss() {
    panel_.dismiss("SnippetPickerController::dismiss");
}

void SnippetPickerController::refresh() {
    lines_ = picker_.isEmpty() ? std::vector{SnippetLine::addInSettings()}
                               : SnippetLines::lines(picker_.rows(view().fieldText()));
    // The highlight starts on the first line that is not a heading: with a heading at 0 and a
    // snippet at 1, it is 1.
    const auto selectable =
        std::ranges::find_if(lines_, [](const SnippetLine& line) { return !line.asHeading(); });
    const std::optional<int> highlight = selectable == lines_.end()
                                             ? std::nullopt
                                             : std::optional(static_cast<int>(selectable - lines_.begin()));
    // Lines are empty only when there are snippets but none match, since an empty library puts in
    // its one settings line above.
    const std::optional<std::string> status =
        lines_.empty() ? std::optional(std::string(SnippetLines::noMatchStatus)) : std::nullopt;
    view().show(lines_, status, highlight);
    session().position(SnippetLines::panelWidth, SnippetLines::panelHeight, SnippetLines::panelHeight);
}

void SnippetPickerController::moveHighlight(int step) {
    if (!isOpen()) {
        return;
    }
    const auto selectable = [](const SnippetLine& line) { return !line.asHeading(); };
    if (const std::optional<int> target =
            HighlightMoves::target(lines_, selectable, view().selectedLine(), step)) {
        view().setHighlight(*target);
    }
}

void SnippetPickerController::pickSelected() {
    // Only a missing selection beeps here; pick checks the range itself.
    if (const std::optional<int> selected = view().selectedLine()) {
        pick(*selected);
    } else {
        environment_.beeper->beep();
    }
}

void SnippetPickerController::pick(int line) {
    if (!isOpen() || line < 0 || line >= static_cast<int>(lines_.size())) {
        return;
    }
    // A heading matches neither branch, so picking one does nothing and the picker stays open.
    const SnippetLine& chosen = lines_[static_cast<std::size_t>(line)];
    if (const SnippetRow* row = chosen.asRow()) {
        session().finish(Pick::snippet(row->snippet), true);
    } else if (chosen.isAddInSettings()) {
        if (onOpenSettings) {
            onOpenSettings();
        }
        // The Settings window takes the keyboard; Mail does not get it back.
        session().finish(std::nullopt, false);
    }
}

void SnippetPickerController::highlighted(std::optional<int> line) {
    // The index is checked before it is used, so no line, a number outside the list and a line
    // without a snippet all end as a null row.
    const bool inside = line && *line >= 0 && *line < static_cast<int>(lines_.size());
    const SnippetRow* row = inside ? lines_[static_cast<std::size_t>(*line)].asRow() : nullptr;
    if (row) {
        view().preview(SnippetPreview::of(row->snippet));
        return;
    }
    // Any other line, or none, explains snippets when there are none and is blank otherwise.
    view().preview(SnippetPreview::explanation(
        picker_.isEmpty() ? std::optional(SnippetLines::explanation(panel_.keys().pressedChord()))
                          : std::nullopt));
}

} // namespace kestrova
