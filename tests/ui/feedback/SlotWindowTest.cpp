/*
 * Puts a real SlotWindow behind FeedbackPanel's logic and checks the toasts and key legends it
 * draws, its input flags, its mask and how it goes away. Tests call the panel of a Rig and then
 * read the window; describe() flattens the window's nested layouts into a list of strings to
 * compare. Fades run on a simulated scheduler, so a window that is fading stays up until the test
 * runs the scheduler.
 */
#include "ui/feedback/SlotWindow.hpp"

#include "app/feedback/FeedbackPanel.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeScreens.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"
#include "ui/feedback/KeyCapView.hpp"
#include "ui/feedback/RuleView.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/ports/WindowOpacity.hpp"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::ui {
namespace {

using fixtures::FakeScreens;
using fixtures::FakeSystemPreferences;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

/// The row's parts in order: a label's text, "cap:" and a key cap's text, or "rule".
void describe(const QLayout& layout, std::vector<std::string>& parts) {
    // Walks the layout in order and goes into plain containers, so nested groups come out as one
    // flat list. Key caps are matched before the container case, so a cap gives one entry and not
    // the parts inside it.
    for (int index = 0; index < layout.count(); ++index) {
        QWidget* widget = layout.itemAt(index)->widget();
        // Spacers and directly nested layouts carry no widget and add nothing.
        if (widget == nullptr) {
            continue;
        }
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            parts.push_back(label->text().toStdString());
        } else if (const auto* cap = dynamic_cast<feedback::KeyCapView*>(widget)) {
            parts.push_back("cap:" + cap->text().toStdString());
        } else if (dynamic_cast<feedback::RuleView*>(widget) != nullptr) {
            parts.push_back("rule");
        } else if (widget->layout() != nullptr) {
            describe(*widget->layout(), parts);
        }
    }
}

std::vector<std::string> parts(const SlotWindow& window) {
    std::vector<std::string> result;
    describe(*window.content()->layout(), result);
    return result;
}

// Searches at every depth for a label whose whole text matches and returns the first, or null. The
// pointer belongs to the window and may not outlast the next show().
QLabel* labelReading(const SlotWindow& window, const QString& text) {
    for (QLabel* label : window.content()->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

/// A real window behind the panel's logic, on one screen as Qt has it.
struct Rig {
    /// Whether the desktop draws the window's fade.
    bool fadesShow = true;
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    // Filled in by the constructor, yet still in declaration order, so it is ready when panel's
    // initializer below uses it. For that reason panel has to stay the last member.
    std::shared_ptr<SlotWindow> window;
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeSystemPreferences> preferences = std::make_shared<FakeSystemPreferences>();
    std::shared_ptr<FeedbackPanel> panel =
        FeedbackPanel::make(window, {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler),
                                     screens, preferences});

    /// `window` as the program makes it, or one whose desktop draws a fade as `fadesShow` says.
    explicit Rig(std::shared_ptr<SlotWindow> given = nullptr)
        : window(given ? std::move(given) : std::make_shared<SlotWindow>([this] { return fadesShow; })) {
        // The panel shares this object, so a list set after the panel was made still reaches it;
        // the wrapping test relies on that to shrink the screen.
        screens->all = {fixtures::screenAt(0, 0, 800, 600)};
    }
};

// Lies wholly inside the Rig's 800 by 600 screen: its right edge is at 40 + 700 = 740 and its
// bottom at 100 + 400 = 500.
const platform::AXRect mailWindowFrame{{40, 100}, {700, 400}};

TEST(SlotWindow, ShowsAToastsTextDetailAndUndoHintInOrder) {
    Rig rig;
    // The third value asks for the undo hint: true adds the rule, the "z" cap and "to undo", while
    // the toast shown later with false ends at its detail.
    rig.panel->show({"Archived", "12 left", true, false}, mailWindowFrame);
    EXPECT_THAT(parts(*rig.window), ElementsAre("Archived", "·", "12 left", "rule", "cap:z", "to undo"));
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_FALSE(rig.window->bar().isVisible());
    uitest::saveScreenshot(*rig.window, "Toast");

    const QLabel* quiet = labelReading(*rig.window, "12 left");
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->font().weight(), QFont::Normal);
    // Copied now, because the next show() may replace the label that `quiet` points to.
    const QColor secondary = quiet->palette().color(QPalette::WindowText);

    rig.panel->show({"Archived", "Inbox Zero", false, false}, mailWindowFrame);
    EXPECT_THAT(parts(*rig.window), ElementsAre("Archived", "·", "Inbox Zero"));
    const QLabel* zero = labelReading(*rig.window, "Inbox Zero");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->font().weight(), QFont::DemiBold);
    EXPECT_NE(zero->palette().color(QPalette::WindowText), secondary)
        << "Inbox Zero in the label colour, other details in the secondary one";
}

TEST(SlotWindow, ShowsAHostileMailboxNameLiterally) {
    Rig rig;
    rig.panel->show({"Moved to <i>x</i>", std::nullopt, false, false}, mailWindowFrame);
    const QLabel* label = labelReading(*rig.window, "Moved to <i>x</i>");
    ASSERT_NE(label, nullptr);
    // The text alone would prove little: text() returns the markup as given even when the label
    // renders it. QLabel's default format guesses, and would draw this name in italics.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(SlotWindow, NeverBecomesActiveAndLetsClicksThrough) {
    Rig rig;
    EXPECT_TRUE(rig.window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(rig.window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(rig.window->testAttribute(Qt::WA_TransparentForMouseEvents));
    rig.panel->show({"Archived", std::nullopt, false, false}, mailWindowFrame);
    // Lets a pending activation arrive first, so the checks below don't pass merely because they
    // came too early.
    QApplication::processEvents();
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_NE(QApplication::activeWindow(), rig.window.get());
    EXPECT_FALSE(rig.window->hasFocus());
}

TEST(SlotWindow, TheWindowIsCutToTheRoundedToastSoNoCornerShowsWithoutACompositor) {
    Rig rig;
    rig.panel->show({"Archived", std::nullopt, false, false}, mailWindowFrame);
    QApplication::processEvents();
    const QRegion shown = rig.window->mask();
    const QRect bounds = rig.window->rect();
    // An empty mask means that none is set and the window is a full rectangle, yet it contains no
    // point, so the corner checks alone would pass.
    ASSERT_FALSE(shown.isEmpty());
    for (const QPoint corner :
         {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()}) {
        EXPECT_FALSE(shown.contains(corner)) << corner.x() << "," << corner.y();
    }
    EXPECT_TRUE(shown.contains(bounds.center()));
    EXPECT_TRUE(shown.contains(QPoint(bounds.center().x(), bounds.top() + 1))) << "only the corners are cut";
}

// Without a compositor a fading window stays drawn whole until the fade's end: a legend would
// outlast its prefix by the fade.
TEST(SlotWindow, AFadeOutThatTheDesktopDrawsKeepsTheWindowAndOneItCannotTakesItAwayAtOnce) {
    for (const bool fadesShow : {true, false}) {
        SCOPED_TRACE(fadesShow ? "with a compositor" : "without a compositor");
        Rig rig;
        // The window asks through its callback, so a value set after the Rig is built still
        // counts.
        rig.fadesShow = fadesShow;
        rig.panel->showHUD(KeyLabel::plain("g"), {}, 1.5, mailWindowFrame);
        ASSERT_TRUE(rig.window->isVisible());
        rig.panel->hide();
        // With a drawn fade the window outlives hide() until the scheduler has run; without one it
        // is gone when hide() returns.
        EXPECT_EQ(rig.window->isVisible(), fadesShow);
        rig.scheduler->runUntilIdle();
        EXPECT_FALSE(rig.window->isVisible());
    }
}

// Global because Qt's message handler is a plain function pointer and can't capture a test's local
// list.
std::vector<std::string> messagesHeard;

void hear(QtMsgType, const QMessageLogContext&, const QString& message) {
    messagesHeard.push_back(message.toStdString());
}

// The offscreen platform, as Wayland, has no window opacity, and Qt warns at every try.
TEST(SlotWindow, WhereThePlatformHasNoWindowOpacityItNeverSetsOneAndGoesAtOnce) {
    // On a platform with window opacity the warning would never come and the test would prove
    // nothing, so it stops here.
    ASSERT_FALSE(WindowOpacity::isSupported());
    // Built without a callback, so the window decides for itself whether a fade shows, and the
    // Rig's fadesShow has no say.
    Rig rig(std::make_shared<SlotWindow>());
    messagesHeard.clear();
    const QtMessageHandler before = qInstallMessageHandler(hear);
    rig.panel->show(Toast{"Archived", std::nullopt, false, false}, mailWindowFrame);
    // Kept in locals and checked once the earlier handler is back, since hear() records messages
    // without printing them.
    const bool shown = rig.window->isVisible();
    rig.panel->hide();
    const bool shownWhileFading = rig.window->isVisible();
    // As the steps of a fade set it.
    rig.window->setAlpha(0.5);
    rig.window->setAlpha(1);
    qInstallMessageHandler(before);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(shownWhileFading) << "a fade that is not drawn would leave the toast whole";
    EXPECT_THAT(messagesHeard, Not(Contains(HasSubstr("opacity"))));
}

TEST(SlotWindow, TheLegendRunsItsBarUnlessMotionIsReduced) {
    Rig rig;
    const std::vector<PrefixLegendItem> items{
        {KeyLabel::plain("i"), "All Inboxes", Command::goToInbox},
        {KeyLabel{"s", "⌥s", false}, "All Sent", Command::goToSent},
    };
    rig.panel->showHUD(KeyLabel::plain("g"), items, 2, mailWindowFrame);
    // The prefix comes first, then an arrow and a rule, then each key with its title. The second
    // item's other key follows its cap as a label in parentheses.
    EXPECT_THAT(parts(*rig.window),
                ElementsAre("cap:g", "→", "rule", "cap:i", "All Inboxes", "cap:s", "(⌥s)", "All Sent"));
    ASSERT_TRUE(rig.window->bar().isVisible());
    EXPECT_EQ(rig.window->bar().width(), rig.window->width() - 24);
    // QRect's bottom() is the last row inside the bar, so three rows stay free below it: in a
    // window 40 high the bar ends at row 36, leaving 37 to 39.
    EXPECT_EQ(rig.window->bar().geometry().bottom(), rig.window->height() - 4);
    uitest::saveScreenshot(*rig.window, "Legend");

    // Set after the panel was made, so the preference has to be read again at each legend.
    rig.preferences->reducesMotion = true;
    rig.panel->showHUD(KeyLabel::plain("g"), items, 2, mailWindowFrame);
    EXPECT_FALSE(rig.window->bar().isVisible());
}

TEST(SlotWindow, ALegendWiderThanItsScreenWrapsIntoLinesThatFitIt) {
    Rig rig;
    rig.screens->all = {fixtures::screenAt(0, 0, 400, 300)};
    std::vector<PrefixLegendItem> items;
    for (const auto& [key, title] : std::vector<std::pair<std::string, std::string>>{{"i", "All Inboxes"},
                                                                                     {"s", "All Sent"},
                                                                                     {"d", "All Drafts"},
                                                                                     {"a", "Archive"},
                                                                                     {"f", "Flagged"},
                                                                                     {"j", "Junk"}}) {
        items.push_back({KeyLabel::plain(key), title, Command::goToInbox});
    }
    rig.panel->showHUD(KeyLabel::plain("g"), items, 2, platform::AXRect{{0, 0}, {400, 300}});
    // At most 384 of the screen's 400, so the legend keeps clear of the edges.
    EXPECT_LE(rig.window->width(), 400 - 16);
    // The last item is still there, so the legend got narrower by wrapping and not by dropping
    // keys.
    EXPECT_THAT(parts(*rig.window), Contains("Junk"));
    uitest::saveScreenshot(*rig.window, "LegendWrapped");
}

} // namespace
} // namespace kestrova::ui
