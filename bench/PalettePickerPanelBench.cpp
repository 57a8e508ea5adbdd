// Cost of one keystroke in the Command Palette on screen, offered the 2000 fixture mailboxes as
// both the Go to and the filing lists: from the key press in the search field through the
// controller's refresh and the list's update to the end of the panel's repaint. FuzzyPaletteKeystroke in
// CommandPaletteBench.cpp times the model's ranking alone for the same queries; the difference is
// what showing the rows costs. Runs on Qt's offscreen platform, so it needs no display.

#include "MailboxPathsFixture.hpp"
#include "app/pickers/PalettePicker.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeScreens.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"
#include "ui/pickers/PalettePickerPanel.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace kestrova {
namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "kestrova_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own clean-up at exit runs after the statics it needs are gone.
    static QApplication* const application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    benchmark::DoNotOptimize(application);
}

/// Counts the rows the list paints, passing everything on to the panel's own delegate.
class CountingDelegate final : public QStyledItemDelegate {
public:
    explicit CountingDelegate(QAbstractItemDelegate& inner) : inner_(inner) {}

    std::size_t paints = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return inner_.sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ++const_cast<CountingDelegate*>(this)->paints;
        inner_.paint(painter, option, index);
    }

private:
    QAbstractItemDelegate& inner_;
};

/// The palette open on its panel over a Mail window, with the fixture mailboxes offered.
struct PaletteOnScreen {
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<fixtures::FakeActivation> activation = std::make_shared<fixtures::FakeActivation>();
    std::shared_ptr<fixtures::FakeScreens> screens = std::make_shared<fixtures::FakeScreens>();
    std::shared_ptr<ui::PalettePickerPanel> view = std::make_shared<ui::PalettePickerPanel>();
    PalettePicker picker{
        {{std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler), activation, screens},
         std::make_shared<platform::InMemoryUserDefaults>(),
         std::make_shared<fixtures::RecordingBeeper>(),
         [this] { return view; }}};
    CountingDelegate counter{*view->list().itemDelegate()};

    PaletteOnScreen() {
        activation->launch(1, true);
        screens->all = {fixtures::screenAt(0, 0, 800, 600)};
        picker.present({EffectiveKeymap::gmail(), std::nullopt}, 1, platform::AXRect{{50, 50}, {700, 500}},
                       [](std::optional<Pick>) {});
        picker.offer(bench::fixtureMailboxes(), bench::fixtureMailboxes());
        view->list().setItemDelegate(&counter);
        // The window system makes the panel key on its next turns; until then the session would
        // take it for a panel that cannot have the keyboard.
        for (int turn = 0; turn < 100 && !view->panel().isActiveWindow(); ++turn) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
    }

    /// Types the character as a key press into the search field.
    void type(QChar character) {
        const int key =
            character.isLetter() ? Qt::Key_A + (character.toLower().unicode() - 'a') : character.unicode();
        press(key, QString(character));
    }
    /// Deletes the character before the caret, as a key press.
    void erase() { press(Qt::Key_Backspace, {}); }
    void press(int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&view->field(), &press);
    }
    /// Paints what the last key left to paint.
    static void paint() { QApplication::processEvents(); }
};

void PaletteKeystrokeOnScreen(benchmark::State& state, const char* query) {
    ensureApplication();
    PaletteOnScreen palette;
    const QString typed = QString::fromUtf8(query);
    std::size_t paints = 0;
    palette.view->field().setText(typed);
    for (auto _ : state) {
        state.PauseTiming();
        // Between keys the event loop runs what the last one scheduled; the palette goes back to
        // the text before the last character as the user's own Backspace takes it there.
        palette.scheduler->runUntilIdle();
        palette.erase();
        PaletteOnScreen::paint();
        const std::size_t painted = palette.counter.paints;
        state.ResumeTiming();
        palette.type(typed.back());
        PaletteOnScreen::paint();
        paints += palette.counter.paints - painted;
    }
    if (!palette.picker.isOpen() || palette.view->field().text() != typed) {
        state.SkipWithError("the palette did not take the keystroke");
    }
    state.counters["rows"] = static_cast<double>(palette.view->list().model()->rowCount());
    state.counters["rowsPainted"] =
        benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(PaletteKeystrokeOnScreen, typedKey, "e")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystrokeOnScreen, short, "inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystrokeOnScreen, medium, "gmail travel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystrokeOnScreen, long, "exchange acme receipts")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystrokeOnScreen, moveMode, "move inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaletteKeystrokeOnScreen, none, "zzz")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrova
