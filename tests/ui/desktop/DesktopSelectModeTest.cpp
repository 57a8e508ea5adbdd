/*
 * Types keys into the simulated Mail window and compares Select Mode as the engine's gate reports
 * it with what is drawn and logged: the ring's own window, the highlighted rows, the reading pane
 * and the Command Log. Each test first waits until the engine is ready, then waits for the effect
 * of a key before typing the next. The gate, the windows and the log can change at different
 * moments, so each is polled separately.
 */
#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/panels/SelectModeRingWindow.hpp"

#include <QListView>
#include <QPainter>
#include <sstream>

namespace kestrova::uitest {
namespace {

using Rows = std::vector<std::string>;

struct DesktopSelectMode : DesktopProgramRig {
    // Empty outside the mode, so callers check it before they read the ring.
    std::optional<SelectMode> mode() { return program.engine().gate().selectMode(); }
    /// The ring window's place once it shows and differs from `other`.
    std::optional<QRect> ringOtherThan(const std::optional<QRect>& other) {
        std::optional<QRect> found;
        (void)QTest::qWaitFor(
            [&] {
                const auto* ring = shown<ui::SelectModeRingWindow>();
                // An empty `other` differs from every rectangle, so passing nothing accepts the
                // first place the ring shows at.
                if (ring != nullptr && ring->geometry() != other) {
                    found = ring->geometry();
                }
                return found.has_value();
            },
            windowPatience);
        // Still empty when the patience ran out; callers assert on it.
        return found;
    }
    /// The view of Mail's message list.
    QListView* messageList() {
        for (QListView* list : program.window().findChildren<QListView*>()) {
            // The window holds several list views, so the right one is known by the model it
            // shows.
            if (list->model() == &program.window().messageRows()) {
                return list;
            }
        }
        return nullptr;
    }
    /// The Command Log's Command lines.
    std::vector<std::string> commandLines() {
        std::vector<std::string> lines;
        std::istringstream log(program.log().contents());
        for (std::string line; std::getline(log, line);) {
            if (line.find("\"command\":") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

TEST_F(DesktopSelectMode, TheArrowMovesTheRingWhichItsWindowFollowsAndAClickInMailEndsTheMode) {
    showAndWaitUntilReady();
    type(Qt::Key_X);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mode().has_value(); }, windowPatience));
    // Later positions are counted from here, so the test does not depend on which row the ring
    // starts at.
    const int start = mode()->ring;
    const std::optional<QRect> first = ringOtherThan(std::nullopt);
    ASSERT_TRUE(first) << "the ring shows around the row";

    type(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode() && mode()->ring == start + 1; }, windowPatience));
    // The gate's ring has already moved, but its window may lag behind; passing the first place
    // keeps the old one from being accepted.
    const std::optional<QRect> second = ringOtherThan(first);
    ASSERT_TRUE(second) << "the ring window follows the ring";
    EXPECT_GT(second->top(), first->top()) << "one row down";

    auto* list = program.window().findChildren<QListView*>().at(1);
    // The viewport gets the click, since it is the part of a list view that receives mouse events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !program.engine().gate().isInSelectMode(); }, windowPatience));
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<ui::SelectModeRingWindow>() == nullptr; }, windowPatience));
}

TEST_F(DesktopSelectMode, TheRingOutlinesTheCursorRowAndLeavesTheRowInsideItInView) {
    showAndWaitUntilReady();
    type(Qt::Key_X);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mode().has_value(); }, windowPatience));
    const int start = mode()->ring;
    for (int step = 1; step <= 2; ++step) {
        type(Qt::Key_J);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mode() && mode()->ring == start + step; }, windowPatience));
        type(Qt::Key_X);
        // The next key must not meet the Command of this one still running.
        waitUntilNoCommandRuns();
    }
    // The third row as the list draws it, on screen; the ring's window is 1 pixel narrower each side.
    const QListView* list = messageList();
    ASSERT_NE(list, nullptr);
    // The ring's number serves as the model row: two steps down from 0 give row 2. The rectangle
    // is in viewport coordinates, so its corner is mapped to the screen below while its size
    // stays.
    const QRect row = list->visualRect(list->model()->index(start + 2, 0));
    const QRect rowOnScreen(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    const QRect expected = rowOnScreen.adjusted(1, 0, -1, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* ring = shown<ui::SelectModeRingWindow>();
            return ring != nullptr && ring->geometry() == expected;
        },
        windowPatience))
        << "the ring lies over the third row, " << expected.x() << "," << expected.y() << " "
        << expected.width() << "x" << expected.height();
    auto* ring = shown<ui::SelectModeRingWindow>();

    // The screen as a display without a compositor shows it: the ring's window is opaque wherever
    // its shape lets it show, its clear pixels black.
    const QPoint windowOrigin = program.window().geometry().topLeft();
    // The ring is a top-level window of its own, so this grab holds Mail without it. The painted
    // copy made next leaves this image unchanged for the comparison.
    const QImage mail = program.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage screen = mail;
    {
        // The painter lives in its own block so that it has finished before the image is read.
        QPainter painter(&screen);
        // Source mode replaces pixels where the default would blend them, so clear pixels of the
        // ring cover the row too.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // From screen to image coordinates: with Mail at (100, 50), a ring at (300, 200) is drawn
        // at (200, 150).
        const QPoint at = ring->geometry().topLeft() - windowOrigin;
        // An empty mask means the window has no shape, so it is drawn whole; clipping to an empty
        // region would hide it entirely.
        if (!ring->mask().isEmpty()) {
            painter.setClipRegion(ring->mask().translated(at));
        }
        painter.drawImage(at, ring->grab().toImage());
    }
    // Five pixels are left out at each edge to keep the outline out of the count: a ring of 300 by
    // 60 leaves 290 by 50.
    const QRect inside =
        QRect(ring->geometry().topLeft() - windowOrigin, ring->size()).adjusted(5, 5, -5, -5);
    // Reading pixels outside the image is invalid, so the loops below rely on this.
    ASSERT_TRUE(QRect(QPoint(), mail.size()).contains(inside));
    int rowPixels = 0;
    // QRect's bottom and right are inclusive, so the loops visit exactly width times height
    // pixels.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            rowPixels += screen.pixel(x, y) == mail.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(rowPixels, inside.width() * inside.height()) << "the row shows inside the outline";
    // Takes in the edges as well: a ring that drew nothing would pass the count above but fails
    // here.
    const QRect ringArea(ring->geometry().topLeft() - windowOrigin, ring->size());
    EXPECT_TRUE(screen.copy(ringArea) != mail.copy(ringArea)) << "the outline is drawn";
}

TEST_F(DesktopSelectMode, OpeningAMessageOfAConversationSelectsItAloneAndFocusesTheReadingPane) {
    showAndWaitUntilReady();
    // Opened, the conversation at the top shows its two older messages below its row.
    const std::size_t collapsed = shownMail().rows.size();
    type(Qt::Key_Semicolon);
    const ShownMail start =
        waitForMail([&](const ShownMail& now) { return now.rows.size() == collapsed + 2; });
    // The wait also returns when the patience runs out, so its result is checked again.
    ASSERT_EQ(start.rows.size(), collapsed + 2) << ::testing::PrintToString(start);
    // From the fourth row, whose message stands alone, up to the third: the oldest message of the
    // conversation.
    for (std::size_t row = 1; row <= 3; ++row) {
        // Waiting for each highlight keeps the steps apart: the cursor goes from row 0 to rows 1,
        // 2 and 3.
        type(Qt::Key_J);
        ASSERT_EQ(waitForMail([&](const ShownMail& now) {
                      return now.highlighted == Rows{start.rows[row]};
                  }).highlighted,
                  Rows{start.rows[row]});
    }
    type(Qt::Key_X);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mode().has_value(); }, windowPatience));
    const int ring = mode()->ring;
    type(Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode() && mode()->ring == ring - 1; }, windowPatience));
    type(Qt::Key_X);
    const ShownMail both = waitForMail([&](const ShownMail& now) { return now.highlighted.size() == 2; });
    // The rows come in list order, although the lower one was selected first.
    EXPECT_EQ(both.highlighted, (Rows{start.rows[2], start.rows[3]}));
    waitUntilNoCommandRuns();

    // Counted before Return, so that a longer log means a new line has arrived and the last one
    // can be read.
    const std::size_t linesBefore = commandLines().size();
    type(Qt::Key_Return);
    // Two rows were highlighted before, so a single one shows that opening dropped the other from
    // the selection.
    const ShownMail opened =
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[2]}; });
    EXPECT_EQ(opened.highlighted, Rows{start.rows[2]}) << ::testing::PrintToString(opened);
    EXPECT_EQ(opened.paneField("Subject: "), "Holiday plans");
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandLines().size() > linesBefore; }, windowPatience));
    const std::string line = commandLines().back();
    EXPECT_NE(line.find("\"result\":\"succeeded\""), std::string::npos) << line;
    // The Command Log's line is written on a queue of its own, so it may come before the mode ends.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !program.engine().gate().isInSelectMode(); }, windowPatience));
}

} // namespace
} // namespace kestrova::uitest
