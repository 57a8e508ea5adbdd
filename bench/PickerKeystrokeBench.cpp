// Cost of one keystroke in the Command Palette and in the mailbox picker through their controllers,
// offered the 2000 fixture mailboxes, with a panel that draws what a screen of the list shows: the
// controller's refresh, handing the list to the panel, and the text runs of the lines in view.
// PalettePickerPanelBench.cpp times the same keystroke through the Qt panel.

#include "MailboxPathsFixture.hpp"
#include "app/pickers/MailboxPicker.hpp"
#include "app/pickers/PalettePicker.hpp"
#include "app/pickers/TextRuns.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "support/app/FakePickerViews.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace kestrova {
namespace {

/// Lines a screen of either list holds.
constexpr std::size_t linesInView = 12;

/// A panel window that takes the keyboard and keeps no record.
class QuietWindow final : public KeyPanelWindow {
public:
    void orderFrontAndMakeKey() override {}
    bool isKey() const override { return true; }
    void orderOut(bool) override {}
    bool isVisible() const override { return true; }
    void setAlpha(double) override {}
    void setFrame(const platform::AXRect&) override {}
    void focusField() override {}
    void typeKey(const KeyEvent&) override {}
    bool hasShadow() const override { return true; }
    void invalidateShadow() override {}
    void setOnCancel(std::function<void()>) override {}
    void setOnHidden(std::function<void()>) override {}
};

/// The field, the highlight and the hooks every panel here keeps.
template <typename View> class ScreenView : public View {
public:
    typename View::Hooks hooks;
    std::string text;
    std::optional<int> selected;
    /// Text runs made for the lines in view, over all keystrokes.
    std::size_t drawn = 0;

    std::shared_ptr<KeyPanelWindow> window() override { return window_; }
    void setHooks(typename View::Hooks given) override { hooks = std::move(given); }
    void setHighlight(std::optional<int> line) override { selected = line; }
    std::string fieldText() const override { return text; }
    void setFieldText(const std::string& given) override { text = given; }
    double listInset() const override { return 10; }

    void type(const std::string& typed) {
        text = typed;
        hooks.onTextChanged();
    }

private:
    std::shared_ptr<QuietWindow> window_ = std::make_shared<QuietWindow>();
};

/// The palette's panel: it keeps the lines as the list model does and draws those in view.
class PaletteScreen final : public ScreenView<PalettePickerView> {
public:
    void setChord(const std::string&) override {}
    void show(std::shared_ptr<const PaletteRows> given, const std::optional<std::string>&,
              std::optional<int> highlight) override {
        lines_ = std::move(given);
        for (std::size_t line = 0; line < std::min(lines_->size(), linesInView); ++line) {
            if (const PaletteRow* row = (*lines_)[line].asRow()) {
                benchmark::DoNotOptimize(TextRuns::title(row->title, row->highlights));
                ++drawn;
            }
        }
        setHighlight(highlight);
    }
    std::optional<int> selectedLine() const override { return selected; }
    bool isEditing() const override { return true; }
    void setCaret(int) override {}
    std::size_t count() const { return lines_->size(); }

private:
    std::shared_ptr<const PaletteRows> lines_;
};

/// The mailbox picker's panel: it keeps the matches as the list model does and draws those in view.
class MailboxScreen final : public ScreenView<MailboxPickerView> {
public:
    void setTitle(const std::string&) override {}
    void show(std::shared_ptr<const MailboxRows> given, const std::optional<std::string>&,
              std::optional<int> highlight) override {
        matches_ = std::move(given);
        for (std::size_t row = 0; row < std::min(matches_->size(), linesInView); ++row) {
            benchmark::DoNotOptimize(TextRuns::mailboxPath((*matches_)[row]));
            ++drawn;
        }
        setHighlight(highlight);
    }
    std::optional<int> selectedRow() const override { return selected; }
    std::size_t count() const { return matches_->size(); }

private:
    std::shared_ptr<const MailboxRows> matches_;
};

template <typename Screen> void report(benchmark::State& state, const Screen& view, std::size_t drawnBefore) {
    state.counters["lines"] = static_cast<double>(view.count());
    state.counters["linesDrawn"] =
        benchmark::Counter(static_cast<double>(view.drawn - drawnBefore), benchmark::Counter::kAvgIterations);
}

void PaletteKeystroke(benchmark::State& state, const char* query) {
    fixtures::PickerWorld world;
    const auto view = std::make_shared<PaletteScreen>();
    PalettePicker picker({world.session(), std::make_shared<platform::InMemoryUserDefaults>(), world.beeper,
                          [view] { return view; }});
    picker.present({EffectiveKeymap::gmail(), std::nullopt}, world.mailPid, std::nullopt, world.completion());
    picker.offer(bench::fixtureMailboxes(), bench::fixtureMailboxes());
    const std::size_t drawn = view->drawn;
    for (auto _ : state) {
        view->type(query);
    }
    if (!picker.isOpen()) {
        state.SkipWithError("the palette closed");
    }
    report(state, *view, drawn);
}
BENCHMARK_CAPTURE(PaletteKeystroke, empty, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystroke, typedKey, "e")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystroke, short, "inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystroke, medium, "gmail travel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystroke, moveMode, "move inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystroke, none, "zzz")->Unit(benchmark::kMicrosecond);

void MailboxPickerKeystroke(benchmark::State& state, const char* query) {
    fixtures::PickerWorld world;
    const auto view = std::make_shared<MailboxScreen>();
    MailboxPicker picker({world.session(), world.beeper, [view] { return view; }});
    picker.present(MailboxPickerMode::moveTo, world.mailPid, std::nullopt, world.completion());
    picker.offer(bench::fixtureMailboxes());
    const std::size_t drawn = view->drawn;
    for (auto _ : state) {
        view->type(query);
    }
    if (!picker.isOpen()) {
        state.SkipWithError("the picker closed");
    }
    report(state, *view, drawn);
}
BENCHMARK_CAPTURE(MailboxPickerKeystroke, empty, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MailboxPickerKeystroke, short, "e")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MailboxPickerKeystroke, medium, "gmail travel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MailboxPickerKeystroke, none, "zzz")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrova
