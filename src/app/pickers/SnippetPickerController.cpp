#include "app/pickers/SnippetPickerController.hpp"

#include "app/pickers/HighlightMoves.hpp"
#include "core/keys/ChordAction.hpp"

#include <algorithm>

namespace kestrova {

SnippetPickerController::SnippetPickerController(Environment environment)
    : environment_(std::move(environment)), setup_{{}, {}, EffectiveKeymap::gmail(), std::nullopt},
      picker_(setup_.library, setup_.recent, environment_.locale),
      chord_(defaultChord(ChordAction::snippetPicker)),
      panel_(environment_.session, environment_.makeView, [this](SnippetPickerView& view) { wire(view); }),
      keys_(keyRules, {.move = [this](int step) { moveHighlight(step); },
                       .choose = [this] { pickSelected(); },
                       .cancel = [this] { session().finish(std::nullopt, true); }}) {}

void SnippetPickerController::wire(SnippetPickerView& view) {
    view.setHooks({
        .onTextChanged =
            [this] {
                if (isOpen()) {
                    refresh();
                }
            },
        .onFieldCommand = [this](FieldCommand command) { return keys_.fieldCommand(command); },
        .onControlKey = [this](const std::string& character) { return keys_.controlKey(character); },
        .onCommandKey =
            [this](const KeyEvent& event) { return keys_.commandKey(event, chord_, setup_.layout); },
        .onClick = [this](int line) { pick(line); },
        .onHighlight = [this](std::optional<int> line) { highlighted(line); },
        .onResignKey = [this] { panel_.resignedKey(); },
    });
}

bool SnippetPickerController::isOpen() const {
    return panel_.isOpen();
}

void SnippetPickerController::present(Setup setup, std::int32_t mailPid,
                                      std::optional<platform::AXRect> mailWindowFrame,
                                      KeyPanelSession::Completion completion) {
    if (!session().begin(mailPid, mailWindowFrame, std::move(completion))) {
        return;
    }
    setup_ = std::move(setup);
    // Read at each opening, so a chord changed in the settings closes the picker from the next.
    chord_ = setup_.keymap.chord(*keyRules.chord);
    picker_ = SnippetPicker(setup_.library, setup_.recent, environment_.locale);
    view().setChord(chord_);
    view().setFieldText("");
    // Nothing to wait for: the snippets show at once.
    session().reveal();
    refresh();
    session().takeFocus();
}

void SnippetPickerController::dismiss() {
    panel_.dismiss("SnippetPickerController::dismiss");
}

void SnippetPickerController::refresh() {
    lines_ = picker_.isEmpty() ? std::vector{SnippetLine::addInSettings()}
                               : SnippetLines::lines(picker_.rows(view().fieldText()));
    const auto selectable =
        std::ranges::find_if(lines_, [](const SnippetLine& line) { return !line.asHeading(); });
    const std::optional<int> highlight = selectable == lines_.end()
                                             ? std::nullopt
                                             : std::optional(static_cast<int>(selectable - lines_.begin()));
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
    const bool inside = line && *line >= 0 && *line < static_cast<int>(lines_.size());
    const SnippetRow* row = inside ? lines_[static_cast<std::size_t>(*line)].asRow() : nullptr;
    if (row) {
        view().preview(SnippetPreview::of(row->snippet));
        return;
    }
    // Any other line, or none, explains snippets when there are none and is blank otherwise.
    view().preview(SnippetPreview::explanation(
        picker_.isEmpty() ? std::optional(SnippetLines::explanation(chord_)) : std::nullopt));
}

} // namespace kestrova
