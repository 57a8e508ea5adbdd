/*
 * Drives the help overlay's real window through its panel and reads the result back from the
 * widgets under the window's card. A sheet goes in by the rig's `toggle`; the helpers then collect
 * label texts and key caps for the tests to compare. Screens, event monitor and activation are
 * fakes, and queue and clock come from a simulated scheduler. The helpers work only while the
 * overlay is open, since closing it drops the card they search.
 */
#include "ui/help/HelpWindow.hpp"

#include "app/help/HelpPanel.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "core/keymap/MailShortcuts.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeEventMonitor.hpp"
#include "support/app/FakeScreens.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/help/HelpKeyCap.hpp"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using fixtures::FakeActivation;
using fixtures::FakeEventMonitor;
using fixtures::FakeScreens;

/// A real overlay window behind the overlay's logic, on one screen as Qt has it.
struct HelpRig {
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<HelpWindow> window = std::make_shared<HelpWindow>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    // Declared last because its initializer uses the three members above. The scheduler supplies
    // both the main queue and the clock, so queued work and time share one simulated source.
    std::shared_ptr<HelpPanel> panel = HelpPanel::make(
        window, {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler), screens,
                 std::make_shared<FakeEventMonitor>(), std::make_shared<FakeActivation>()});

    // Fills the screens after the panel was made; the panel holds the same object, so this has to
    // happen before the first `toggle`, not before `make`.
    HelpRig() { screens->all = {fixtures::screenAt(0, 0, 1280, 800)}; }
    // A second call closes the overlay. The area is the 1280 x 800 screen less 40 points on each
    // side, and the height checked for a tall sheet derives from its 720 points.
    void toggle(std::string_view title, const std::vector<HelpSection>& sections) {
        panel->toggle(std::string(title), sections, platform::AXRect{{40, 40}, {1200, 720}});
    }
    // Hidden labels count too. The card must exist: `card()` is null once the overlay has closed.
    std::vector<QString> texts() const {
        std::vector<QString> result;
        for (const QLabel* label : window->card()->findChildren<QLabel*>()) {
            result.push_back(label->text());
        }
        return result;
    }
    // The first label whose whole text matches, or null; check the result before using it where
    // the label might be missing.
    const QLabel* label(const QString& text) const {
        for (const QLabel* each : window->card()->findChildren<QLabel*>()) {
            if (each->text() == text) {
                return each;
            }
        }
        return nullptr;
    }
    // Picks the caps out of all widgets by their C++ type. They come in the order `findChildren`
    // walks the tree, which the comparison below relies on.
    std::vector<QString> caps() const {
        std::vector<QString> result;
        for (const QWidget* widget : window->card()->findChildren<QWidget*>()) {
            if (const auto* cap = dynamic_cast<const help::HelpKeyCap*>(widget)) {
                result.push_back(cap->text());
            }
        }
        return result;
    }
};

bool has(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each entry brings its own case: a two-key sequence, two alternative keys on a changed entry, a
// key missing from the layout beside one typed with ⌥2, markup in a description, and a section
// with no entries.
const std::vector<HelpSection> sheet{
    {"Navigation",
     {HelpEntry({KeyLabel::plain("j")}, "Next message", false),
      HelpEntry({KeyLabel::plain("g i")}, "Go to Inbox", false)}},
    {"Actions",
     {HelpEntry({KeyLabel::plain("e"), KeyLabel::plain("y")}, "Archive", true),
      HelpEntry({KeyLabel{"]", std::nullopt, true}, KeyLabel{"@", "⌥2", false}}, "Move to <b>Later</b>",
                false)}},
    {"Empty", {}},
};

TEST(HelpWindow, ShowsTheTitleSectionsCapsNotesChangedMarkAndHint) {
    HelpRig rig;
    rig.toggle(HelpPanel::title, sheet);
    ASSERT_TRUE(rig.window->isVisible());
    const std::vector<QString> texts = rig.texts();
    for (const char* expected : {"Keyboard shortcuts", "Press any key to close", "Navigation", "Actions",
                                 "Next message", "(not on this layout)", "(⌥2)", "Move to <b>Later</b>"}) {
        EXPECT_TRUE(has(texts, QString::fromUtf8(expected))) << expected;
    }
    EXPECT_FALSE(has(texts, "Empty")) << "sections without entries are left out";
    EXPECT_FALSE(has(texts, "No shortcuts"));
    // A label left on Qt's automatic format would take the tags for rich text and show a bold word
    // instead of them.
    EXPECT_EQ(rig.label("Move to <b>Later</b>")->textFormat(), Qt::PlainText);

    const QLabel* mark = rig.label("•");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->toolTip(), "You changed this key");
    EXPECT_EQ(mark->accessibleName(), "Changed");

    // A sequence splits into a cap for each key, so "g i" gives g and i. Alternatives are parted
    // by a comma that belongs to the cap before it: e and y give "e," and "y".
    EXPECT_EQ(rig.caps(), (std::vector<QString>{"j", "g", "i", "e,", "y", "],", "@"}));
    EXPECT_EQ(rig.window->scrollArea(), nullptr);
    EXPECT_NE(QApplication::activeWindow(), rig.window.get());
    uitest::saveScreenshot(*rig.window, "HelpOverlay");

    rig.toggle(HelpPanel::title, sheet);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_EQ(rig.window->card(), nullptr) << "the card is dropped when the overlay closes";
}

TEST(HelpWindow, ShowsMailsTitleAndNoShortcutsWithoutEntries) {
    HelpRig rig;
    // The only section is empty and left out, so the placeholder text stands in for the whole
    // sheet.
    rig.toggle(MailShortcuts::title, {{"Empty", {}}});
    const std::vector<QString> texts = rig.texts();
    EXPECT_TRUE(has(texts, QString::fromUtf8("Mail’s keyboard shortcuts")));
    EXPECT_TRUE(has(texts, "No shortcuts"));
    uitest::saveScreenshot(*rig.window, "NoShortcuts");
}

TEST(HelpWindow, ATallSheetScrollsInsideACardCutToTheArea) {
    HelpRig rig;
    std::vector<HelpEntry> many;
    for (int index = 0; index < 60; ++index) {
        many.emplace_back(std::vector<KeyLabel>{KeyLabel::plain("x")}, "Entry " + std::to_string(index),
                          false);
    }
    rig.toggle(HelpPanel::title, {{"Long", many}});
    ASSERT_NE(rig.window->scrollArea(), nullptr);
    EXPECT_EQ(rig.window->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(rig.window->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Taken from the area passed to `toggle`, not from the screen: 90 % of the screen's 800 points
    // would be 720.
    EXPECT_EQ(rig.window->height(), 648) << "90 % of the 720-point area";
    uitest::saveScreenshot(*rig.window, "TallSheet");
}

} // namespace
} // namespace kestrova::ui
