#include "ui/pickers/PalettePickerPanel.hpp"

#include "app/pickers/PalettePicker.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "support/app/FakePickerViews.hpp"
#include "support/core/keys/LayoutFixtures.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/pickers/PaletteLinesModel.hpp"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kestrova::ui {
namespace {

using Picks = std::vector<std::optional<Pick>>;

/// The palette on its panel, over a Mail window in the middle of the offscreen screen.
struct PaletteRig : fixtures::PickerWorld {
    // New for each rig and held in memory, so nothing the palette stores in one test can change
    // what another one lists.
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<PalettePickerPanel> view;
    // Declared after `defaults`, which its initializer passes on. The factory fills `view`, so the
    // helpers below work once open() has presented the palette.
    PalettePicker picker{{session(), defaults, beeper, [this] {
                              view = std::make_shared<PalettePickerPanel>();
                              return view;
                          }}};

    PaletteRig() { screens->all = {fixtures::screenAt(0, 0, 800, 600)}; }

    // Without an argument the palette gets no layout fallback; the last test passes one to see its
    // notes.
    void open(std::optional<LayoutFallback> layout = std::nullopt) {
        picker.present({EffectiveKeymap::gmail(), std::move(layout)}, mailPid,
                       platform::AXRect{{50, 50}, {700, 500}}, completion());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view->panel()));
    }
    QString lineText(int line) const { return view->list().model()->index(line, 0).data().toString(); }
    int lineCount() const { return view->list().model()->rowCount(); }
    QPoint centreOf(int line) const {
        return view->list().visualRect(view->list().model()->index(line, 0)).center();
    }
};

TEST(PalettePickerPanel, OpensWithTheCommandsAndRunsTheHighlightedRowOnReturn) {
    PaletteRig rig;
    rig.open();
    PalettePickerPanel& view = *rig.view;
    EXPECT_TRUE(view.panel().isVisible());
    EXPECT_EQ(view.field().placeholderText(), "Type a command or mailbox\u2026");
    EXPECT_EQ(view.field().accessibleName(), "Command Palette search");
    EXPECT_EQ(view.footer().text(), "\u2191\u2193 navigate    \u21B5 run    esc close");
    EXPECT_EQ(view.footerRight().text(), "\u2318K in viewer windows only");
    EXPECT_EQ(view.footer().textFormat(), Qt::PlainText);
    EXPECT_FALSE(view.status().isVisible());
    EXPECT_EQ(rig.lineText(0), "Commands");
    EXPECT_EQ(view.selectedLine(), 1);
    EXPECT_EQ(view.panel().height(), 440) << "the list at its cap";
    uitest::saveScreenshot(view.panel(), "PalettePickerPanel");

    QTest::keyClicks(&view.field(), "arch");
    EXPECT_EQ(view.selectedLine(), 1);
    EXPECT_EQ(rig.lineText(1), "Archive");
    QTest::keyClick(&view.field(), Qt::Key_Down);
    EXPECT_EQ(view.selectedLine(), 2);
    QTest::keyClick(&view.field(), Qt::Key_Up);
    uitest::saveScreenshot(view.panel(), "PalettePickerPanelTyped");
    QTest::keyClick(&view.field(), Qt::Key_Return);
    // The first Return has closed the palette. A second one, as from a key pressed twice, must not
    // add another pick.
    QTest::keyClick(&view.field(), Qt::Key_Return);
    EXPECT_EQ(rig.picks, Picks{Pick::command(Command::archive)});
    EXPECT_FALSE(view.panel().isVisible());
}

/// Whether the panel shows, from its list down, what a fresh drawing of it shows: a keystroke
/// repaints only what it changed, and anything it left unpainted differs.
bool showsWhatAFreshDrawingShows(PalettePickerPanel& view) {
    QWidget& panel = view.panel();
    // The list's top edge in the panel's own coordinates. The region compared starts there, which
    // leaves out the field above it.
    const int top = view.list().mapTo(&panel, QPoint(0, 0)).y();
    const QRect below(0, top, panel.width(), panel.height() - top);
    // The screen keeps the translucent panel's pixels as if over black.
    const QImage shown = panel.screen()
                             ->grabWindow(panel.winId(), below.x(), below.y(), below.width(), below.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Both images are in a format without alpha, so the comparison is between plain colours. The
    // black fill stands in for what lies behind the translucent panel.
    QImage fresh(below.size(), QImage::Format_RGB32);
    fresh.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the images are compared.
    QPainter(&fresh).drawPixmap(0, 0, panel.grab(below));
    // A failed grab gives a null image and counts as a difference, not as a match.
    return !shown.isNull() && shown == fresh;
}

TEST(PalettePickerPanel, ShowsAfterEachKeystrokeWhatAFreshDrawingShows) {
    PaletteRig rig;
    rig.open();
    PalettePickerPanel& view = *rig.view;
    // Rows narrowing and coming back, headings moving, nothing matching, the list scrolled and the
    // panel changing height.
    static const Qt::Key keys[] = {Qt::Key_A,         Qt::Key_R,         Qt::Key_C,         Qt::Key_H,
                                   Qt::Key_Z,         Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
                                   Qt::Key_Backspace, Qt::Key_PageDown,  Qt::Key_PageDown,  Qt::Key_E,
                                   Qt::Key_Backspace, Qt::Key_Up};
    // The first drawing has to settle before any key is typed, otherwise a slow start would look
    // like a fault of the first keystroke.
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsWhatAFreshDrawingShows(view); }, 10'000));
    // The keys type "archz", delete back to "a", page down twice, go to "ae" and back to "a", and
    // move up. Repaints come through the event loop, so each step is polled for up to ten seconds,
    // and the message names the step and the text typed by then.
    for (std::size_t step = 0; step < std::size(keys); ++step) {
        QTest::keyClick(&view.field(), keys[step]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsWhatAFreshDrawingShows(view); }, 10'000))
            << "after key " << step + 1 << ", with \"" << view.field().text().toStdString() << "\" typed";
    }
}

TEST(PalettePickerPanel, AClickRunsARowAndAClickOnAHeadingDoesNothing) {
    PaletteRig rig;
    rig.open();
    QWidget* viewport = rig.view->list().viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rig.centreOf(0));
    EXPECT_TRUE(rig.picks.empty());
    EXPECT_TRUE(rig.picker.isOpen());
    EXPECT_EQ(rig.view->selectedLine(), 1) << "a heading is never selected";

    QTest::mouseClick(viewport, Qt::LeftButton, {}, rig.centreOf(2));
    ASSERT_EQ(rig.picks.size(), 1u);
    ASSERT_TRUE(rig.picks[0]);
    EXPECT_TRUE(rig.picks[0]->as<Pick::ChosenCommand>());
}

TEST(PalettePickerPanel, SaysWhenNothingMatchesAndClosesOnItsChord) {
    PaletteRig rig;
    rig.open();
    QTest::keyClicks(&rig.view->field(), "zzqxj");
    // No heading is left either: a section without rows takes its heading with it.
    EXPECT_EQ(rig.lineCount(), 0);
    EXPECT_TRUE(rig.view->status().isVisible());
    EXPECT_EQ(rig.view->status().text(), "No matching commands");
    EXPECT_EQ(rig.view->panel().height(), 132);
    uitest::saveScreenshot(rig.view->panel(), "PalettePickerPanelNoMatch");
    // Nothing is highlighted, so Return beeps and the palette stays open for the chord below.
    QTest::keyClick(&rig.view->field(), Qt::Key_Return);
    EXPECT_EQ(rig.beeper->beeps, 1);

    // The chord that belongs to the palette closes it while it is open, and that counts as ending
    // without a choice.
    uitest::pressCommand(rig.view->field(), Qt::Key_K);
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
    EXPECT_FALSE(rig.view->panel().isVisible());
}

TEST(PalettePickerPanel, ShowsMailboxesAsTypedAndFillsMoveTo) {
    PaletteRig rig;
    rig.open();
    const MailboxEntry markup({"Work", "<b>x</b>"}, {0, 1});
    rig.picker.offer({markup}, {markup});
    // The typed brackets have to match the mailbox's name literally, and the row has to show them
    // as text.
    QTest::keyClicks(&rig.view->field(), "<b>");
    EXPECT_EQ(rig.lineText(1), "Go to <b>x</b>");
    uitest::saveScreenshot(rig.view->panel(), "PalettePickerPanelMailbox");

    rig.view->field().clear();
    QTest::keyClicks(&rig.view->field(), "move to");
    // Finds the line by its text, because its position depends on how the matches are ranked.
    for (int line = 0; line < rig.lineCount(); ++line) {
        if (rig.lineText(line) == "Move to\u2026") {
            QTest::mouseClick(rig.view->list().viewport(), Qt::LeftButton, {}, rig.centreOf(line));
            break;
        }
    }
    // This row completes nothing: it replaces the typed "move to" with "move " and puts the cursor
    // after the space, at position 5, ready for a mailbox name. The palette stays open, so there
    // is no pick.
    EXPECT_EQ(rig.view->field().text(), "move ");
    EXPECT_EQ(rig.view->field().cursorPosition(), 5);
    EXPECT_TRUE(rig.picks.empty());
}

TEST(PalettePickerPanel, NotesKeysThisLayoutCannotType) {
    PaletteRig rig;
    rig.open(LayoutFallback(fixtures::russianScan(), EffectiveKeymap::gmail().characters()));
    QTest::keyClicks(&rig.view->field(), "se");
    const PaletteLine* search = nullptr;
    // Stops at the first line that holds the search command. Headings have no row, so asRow() has
    // to be checked before the item is read.
    for (int line = 0; line < rig.lineCount() && !search; ++line) {
        const PaletteLine* shown = PaletteLinesModel::lineAt(rig.view->list().model()->index(line, 0));
        if (shown->asRow() && shown->asRow()->item == PaletteItem::command(Command::search)) {
            search = shown;
        }
    }
    // Asserted rather than expected, because the lines below go through the pointer. The same
    // holds for the count before keys[0].
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(search->asRow()->keys.size(), 1u);
    EXPECT_EQ(search->asRow()->keys[0].note(), "not on this layout");
    uitest::saveScreenshot(rig.view->panel(), "PalettePickerPanelLayout");
}

} // namespace
} // namespace kestrova::ui
