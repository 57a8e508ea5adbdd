/*
 * Shows tour steps and the login question in the coach card's window through its panel, then
 * checks texts, dots, key caps, placement and clicks. A test passes content and the frame of
 * Mail's window to `show`, finds the resulting widgets among the window's children, and clicks
 * them to see the panel's `onSkip` and `onLoginAnswer` callbacks run. Expected positions come from
 * the panel's own `frame`, converted to Qt's coordinates, so they follow the current screen and
 * the card's measured height.
 */
#include "ui/onboarding/CoachCardWindow.hpp"

#include "app/onboarding/CoachCardPanel.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "platform/clock/SystemClock.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/panels/CardButton.hpp"
#include "ui/ports/QtMainQueue.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

// Only a frame for placing the card; no window of this size is opened. The small `mail` widget in
// the first test is there for the keyboard, not for the position.
const platform::AXRect coachedMailWindow{{200, 100}, {1000, 700}};

// The window is shared between the rig and the panel, so tests change it through `card` and read
// it directly. The queue and the clock are real ones here.
struct CardRig {
    std::shared_ptr<CoachCardWindow> window = std::make_shared<CoachCardWindow>();
    std::shared_ptr<fixtures::RecordingAnnouncer> announcer =
        std::make_shared<fixtures::RecordingAnnouncer>();
    std::shared_ptr<CoachCardPanel> card =
        CoachCardPanel::make({window,
                              std::make_shared<QueueMainSchedule>(std::make_shared<QtMainQueue>(),
                                                                  std::make_shared<platform::SystemClock>()),
                              announcer});

    // `isVisibleTo` asks whether a label would show with its window, so labels hidden for the
    // current content are left out even before the window is exposed.
    std::vector<QString> texts() const {
        std::vector<QString> result;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisibleTo(window.get()) && !label->text().isEmpty()) {
                result.push_back(label->text());
            }
        }
        return result;
    }
    // Null for a hidden button as well as for a missing one. Look the button up again after each
    // `show`, since new content may bring other widgets.
    CardButton* button(const QString& title) const {
        for (CardButton* button : window->findChildren<CardButton*>()) {
            if (button->text() == title && button->isVisibleTo(window.get())) {
                return button;
            }
        }
        return nullptr;
    }
    // `kind` is the object name given to the dots, "filledDot" or "emptyDot".
    int dots(const char* kind) const {
        int count = 0;
        for (const QWidget* dot : window->findChildren<QWidget*>(kind)) {
            count += dot->isVisibleTo(window.get()) ? 1 : 0;
        }
        return count;
    }
    /// The key cap: the widget right around the label showing `key`.
    const QWidget* keyCap(const QString& key) const {
        // Compares the whole text, so "e" does not match the title "Press e to archive".
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() == key && label->isVisibleTo(window.get())) {
                return label->parentWidget();
            }
        }
        return nullptr;
    }
    bool has(const QString& text) const {
        const std::vector<QString> shown = texts();
        return std::ranges::find(shown, text) != shown.end();
    }
};

TEST(CoachCardWindow, ShowsATourStepAtTheTopRightOfMailWithoutTakingTheKeyboard) {
    QWidget mail;
    mail.resize(400, 300);
    uitest::showWindow(mail);
    // May be null where the platform activates no window; the comparisons below need only that it
    // does not change.
    const QWidget* activeBefore = QApplication::activeWindow();

    CardRig rig;
    // Five steps whatever the length of the real tour, with the archive step at index 2. Indexes 0
    // to 2 then give three filled dots and leave two empty.
    std::vector<TourStep> five(5, TourStep::all()[0]);
    five[2] = TourStep::all()[2];
    rig.card->show(CoachContent::step(2, five), coachedMailWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.window.get()));

    EXPECT_TRUE(rig.has("Press e to archive"));
    EXPECT_TRUE(rig.has("The selected message goes to Archive."));
    ASSERT_NE(rig.button("Skip tour"), nullptr);
    EXPECT_EQ(rig.dots("filledDot"), 3);
    EXPECT_EQ(rig.dots("emptyDot"), 2);
    EXPECT_EQ(rig.keyCap("e")->size(), QSize(40, 40)) << "a single letter keeps the cap square";
    for (const QLabel* label : rig.window->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }

    // The height depends on fonts and wrapping, so the expected frame is computed from it. The
    // lower bound keeps a card without laid out content from passing.
    const double height = rig.window->fittingHeight();
    EXPECT_GT(height, 80);
    EXPECT_EQ(rig.window->geometry(),
              ScreenCoordinates::current().toQt(CoachCardPanel::frame(coachedMailWindow, height)));
    EXPECT_EQ(rig.window->width(), 340);
    // Title and text joined by a full stop, so that a screen reader pauses between them.
    EXPECT_EQ(rig.window->accessibleName(), "Press e to archive. The selected message goes to Archive.");
    EXPECT_EQ(QApplication::activeWindow(), activeBefore) << "the keyboard stays with Mail";
    uitest::saveScreenshot(*rig.window, "TourStep");

    int skips = 0;
    // Set after `show`, so the click has to use the callback present when it happens, not one
    // stored with the button.
    rig.card->onSkip = [&] { ++skips; };
    QTest::mouseClick(rig.button("Skip tour"), Qt::LeftButton);
    EXPECT_EQ(skips, 1) << "the first click acts";
    EXPECT_EQ(QApplication::activeWindow(), activeBefore);
}

TEST(CoachCardWindow, AWideKeyGrowsItsCapAndTheCardFollowsMailsWindow) {
    CardRig rig;
    // Three symbols do not fit a 40-point square: the cap may grow sideways only, and its height
    // stays 40.
    rig.card->show(
        CoachContent::step(
            0, {TourStep{"⌘⇧P", "Press ⌘⇧P to run any Command", "Type a few letters.", {Command::archive}}}),
        coachedMailWindow);
    const QWidget* cap = rig.keyCap(QString::fromUtf8("⌘⇧P"));
    ASSERT_NE(cap, nullptr);
    EXPECT_GT(cap->width(), 40);
    EXPECT_EQ(cap->height(), 40);
    uitest::saveScreenshot(*rig.window, "PaletteStep");

    const platform::AXRect moved{{250, 60}, {900, 650}};
    // Passes the current content back with a new frame, as when Mail's window moves; the card has
    // to take its place from the new frame.
    rig.card->show(*rig.card->content(), moved);
    EXPECT_EQ(rig.window->geometry(),
              ScreenCoordinates::current().toQt(CoachCardPanel::frame(moved, rig.window->fittingHeight())));
}

TEST(CoachCardWindow, AsksAboutStartingAtLoginWithTheUpdatesCheckbox) {
    CardRig rig;
    std::vector<std::pair<bool, bool>> answers;
    rig.card->onLoginAnswer = [&](bool start, bool updates) { answers.emplace_back(start, updates); };
    rig.card->show(CoachContent::loginQuestion(), coachedMailWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.window.get()));
    EXPECT_TRUE(rig.has("Done. These keys work whenever Mail is in front."));
    EXPECT_TRUE(rig.has("Keep them working after a restart? Kestrova can start itself when you log in."));
    const auto* box = rig.window->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Install updates automatically");
    EXPECT_TRUE(box->isChecked());
    // A checkbox that took focus on a click would pull the keyboard into the card.
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    ASSERT_NE(rig.button("Not Now"), nullptr);
    ASSERT_NE(rig.button("Start at Login"), nullptr);
    EXPECT_TRUE(rig.button("Start at Login")->isProminent());
    EXPECT_FALSE(rig.button("Not Now")->isProminent());
    uitest::saveScreenshot(*rig.window, "LoginQuestion");

    // The box starts ticked, so "Not Now" records {false, true}. The next click clears it, and
    // "Start at Login" records {true, false}. The card stays usable between the answers, as this
    // handler only records them.
    QTest::mouseClick(rig.button("Not Now"), Qt::LeftButton);
    QTest::mouseClick(rig.window->findChild<QCheckBox*>(), Qt::LeftButton);
    QTest::mouseClick(rig.button("Start at Login"), Qt::LeftButton);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
}

TEST(CoachCardWindow, ASkipThatChangesTheCardLeavesTheClickedButtonAlive) {
    CardRig rig;
    // Replaces the content while the clicked button is still delivering its signal. Deleting that
    // button at once would leave Qt working on a destroyed object when the handler returns.
    rig.card->onSkip = [&] { rig.card->show(CoachContent::loginQuestion(), coachedMailWindow); };
    rig.card->show(CoachContent::step(0, TourStep::all()), coachedMailWindow);
    ASSERT_NE(rig.button("Skip tour"), nullptr);
    QTest::mouseClick(rig.button("Skip tour"), Qt::LeftButton);
    // Lets posted work run before the new content is checked.
    QApplication::processEvents();
    EXPECT_EQ(rig.button("Skip tour"), nullptr);
    EXPECT_NE(rig.button("Start at Login"), nullptr);
}

} // namespace
} // namespace kestrova::ui
