#pragma once

// Picker panels without a window: they keep what their controller showed them, and the test plays
// the user through the hooks the controller set.

#include "app/panels/KeyPanelSession.hpp"
#include "app/pickers/MailboxPickerView.hpp"
#include "app/pickers/PalettePickerView.hpp"
#include "app/pickers/SnippetPickerView.hpp"
#include "app/pickers/SnoozePickerView.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeKeyPanelWindow.hpp"
#include "support/app/FakeScreens.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// What every fake shares: the panel, the field, the list's highlight and the hooks.
template <typename View> class FakePickerPanel : public View {
public:
    std::shared_ptr<FakeKeyPanelWindow> panel = std::make_shared<FakeKeyPanelWindow>();
    PickerView::Hooks hooks;
    std::string text;
    std::optional<int> caret;
    bool editing = true;
    std::optional<std::string> status;
    std::optional<int> selected;
    double inset = 10;
    /// One per `show`.
    int shows = 0;

    std::shared_ptr<KeyPanelWindow> window() override { return panel; }
    void setHooks(PickerView::Hooks given) override { hooks = std::move(given); }
    std::string fieldText() const override { return text; }
    void setFieldText(const std::string& given) override {
        text = given;
        caret.reset();
    }

    /// The user types: the field holds `typed` and the controller hears of it.
    void type(const std::string& typed) {
        text = typed;
        hooks.onTextChanged();
    }
};

class FakePalettePickerView final : public FakePickerPanel<PalettePickerView> {
public:
    std::vector<PaletteLine> lines;
    std::optional<std::string> chord;

    void setChord(const std::string& given) override { chord = given; }
    /// Asks for every line, as a list that drew them all would.
    void show(std::shared_ptr<const PaletteRows> given, const std::optional<std::string>& givenStatus,
              std::optional<int> highlight) override {
        lines.clear();
        for (std::size_t line = 0; line < given->size(); ++line) {
            lines.push_back((*given)[line]);
        }
        status = givenStatus;
        ++shows;
        setHighlight(highlight);
    }
    void setHighlight(std::optional<int> line) override {
        const bool isRow = line && *line >= 0 && *line < static_cast<int>(lines.size()) &&
                           lines[static_cast<std::size_t>(*line)].asRow();
        selected = isRow ? line : std::nullopt;
    }
    std::optional<int> selectedLine() const override { return selected; }
    bool isEditing() const override { return editing; }
    void setCaret(int offset) override { caret = offset; }
    double listInset() const override { return inset; }

    /// The title of the highlighted row; empty when none is.
    std::string highlightedTitle() const {
        return selected ? lines[static_cast<std::size_t>(*selected)].asRow()->title : "";
    }
};

class FakeMailboxPickerView final : public FakePickerPanel<MailboxPickerView> {
public:
    std::string title;
    std::vector<MailboxMatch> matches;

    void setTitle(const std::string& given) override { title = given; }
    /// Asks for every match, as a list that drew them all would.
    void show(std::shared_ptr<const MailboxRows> given, const std::optional<std::string>& givenStatus,
              std::optional<int> highlight) override {
        matches.clear();
        for (std::size_t row = 0; row < given->size(); ++row) {
            matches.push_back((*given)[row]);
        }
        status = givenStatus;
        ++shows;
        setHighlight(highlight);
    }
    void setHighlight(std::optional<int> row) override {
        const bool inside = row && *row >= 0 && *row < static_cast<int>(matches.size());
        selected = inside ? row : std::nullopt;
    }
    std::optional<int> selectedRow() const override { return selected; }
    double listInset() const override { return inset; }
};

class FakeSnoozePickerView final : public FakePickerPanel<SnoozePickerView> {
public:
    std::vector<SnoozeRow> rows;
    double height = 30;

    void show(const std::vector<SnoozeRow>& given, std::optional<int> highlight) override {
        rows = given;
        ++shows;
        setHighlight(highlight);
    }
    void setHighlight(std::optional<int> row) override {
        const bool selectable = row && *row >= 0 && *row < static_cast<int>(rows.size()) &&
                                rows[static_cast<std::size_t>(*row)].isSelectable();
        selected = selectable ? row : std::nullopt;
    }
    std::optional<int> selectedRow() const override { return selected; }
    double rowHeight() const override { return height; }
    double listInset() const override { return inset; }

    /// The titles of the rows shown.
    std::vector<std::string> titles() const {
        std::vector<std::string> all;
        for (const SnoozeRow& row : rows) {
            all.push_back(row.title);
        }
        return all;
    }
};

class FakeSnippetPickerView final : public FakePickerPanel<SnippetPickerView> {
public:
    std::vector<SnippetLine> lines;
    std::optional<std::string> chord;
    /// The last preview shown.
    SnippetPreview shown;

    void setChord(const std::string& given) override { chord = given; }
    void show(const std::vector<SnippetLine>& given, const std::optional<std::string>& givenStatus,
              std::optional<int> highlight) override {
        lines = given;
        status = givenStatus;
        ++shows;
        setHighlight(highlight);
    }
    void setHighlight(std::optional<int> line) override {
        const bool selectable = line && *line >= 0 && *line < static_cast<int>(lines.size()) &&
                                !lines[static_cast<std::size_t>(*line)].asHeading();
        selected = selectable ? line : std::nullopt;
        hooks.onHighlight(selected);
    }
    std::optional<int> selectedLine() const override { return selected; }
    void preview(const SnippetPreview& given) override { shown = given; }

    /// The name of the highlighted snippet; empty when no snippet is highlighted.
    std::string highlightedName() const {
        const SnippetRow* row = selected ? lines[static_cast<std::size_t>(*selected)].asRow() : nullptr;
        return row ? row->snippet.name : "";
    }
};

/// A key pressed with Command, as a picker's keyboard sees it.
inline KeyEvent commandKey(std::uint16_t keyCode, std::string characters, KeyEventFlags more = {}) {
    return {keyCode, characters, characters, KeyEventFlags::command | more, false, true};
}

/// What a picker's session runs on: the virtual clock, Mail running with the given pid, one
/// 1440 × 900 screen, and a beeper that counts.
struct PickerWorld {
    static constexpr std::int32_t mailPid = 42;

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<FakeActivation> activation = std::make_shared<FakeActivation>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<RecordingBeeper> beeper = std::make_shared<RecordingBeeper>();
    /// What each opening ended with, in order.
    std::vector<std::optional<Pick>> picks;

    PickerWorld() {
        activation->launch(mailPid, true);
        screens->all = {screenAt(0, 0, 1440, 900)};
    }
    KeyPanelSession::Environment session() const {
        return {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler), activation, screens};
    }
    KeyPanelSession::Completion completion() {
        return [this](std::optional<Pick> pick) { picks.push_back(std::move(pick)); };
    }
};

} // namespace kestrova::fixtures
