#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/panels/SelectModeRingWindow.hpp"

#include <QListView>
#include <sstream>

namespace kestrova::uitest {
namespace {

using Rows = std::vector<std::string>;

struct DesktopSelectMode : DesktopProgramRig {
    std::optional<SelectMode> mode() { return program.engine().gate().selectMode(); }
    /// The ring window's place once it shows and differs from `other`.
    std::optional<QRect> ringOtherThan(const std::optional<QRect>& other) {
        std::optional<QRect> found;
        (void)QTest::qWaitFor(
            [&] {
                const auto* ring = shown<ui::SelectModeRingWindow>();
                if (ring != nullptr && ring->geometry() != other) {
                    found = ring->geometry();
                }
                return found.has_value();
            },
            windowPatience);
        return found;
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
    const int start = mode()->ring;
    const std::optional<QRect> first = ringOtherThan(std::nullopt);
    ASSERT_TRUE(first) << "the ring shows around the row";

    type(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode() && mode()->ring == start + 1; }, windowPatience));
    const std::optional<QRect> second = ringOtherThan(first);
    ASSERT_TRUE(second) << "the ring window follows the ring";
    EXPECT_GT(second->top(), first->top()) << "one row down";

    auto* list = program.window().findChildren<QListView*>().at(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !program.engine().gate().isInSelectMode(); }, windowPatience));
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<ui::SelectModeRingWindow>() == nullptr; }, windowPatience));
}

TEST_F(DesktopSelectMode, OpeningAMessageOfAConversationSelectsItAloneAndFocusesTheReadingPane) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 3u);
    // From the second row, whose message stands alone, down to the third: an older message of the
    // conversation at the top, whose reading pane shows the whole conversation, newest first.
    type(Qt::Key_J);
    ASSERT_EQ(
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[1]}; }).highlighted,
        Rows{start.rows[1]});
    type(Qt::Key_X);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mode().has_value(); }, windowPatience));
    const int ring = mode()->ring;
    type(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode() && mode()->ring == ring + 1; }, windowPatience));
    type(Qt::Key_X);
    const ShownMail both = waitForMail([&](const ShownMail& now) { return now.highlighted.size() == 2; });
    EXPECT_EQ(both.highlighted, (Rows{start.rows[1], start.rows[2]}));
    waitUntilNoCommandRuns();

    const std::size_t linesBefore = commandLines().size();
    type(Qt::Key_Return);
    const ShownMail opened =
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[2]}; });
    EXPECT_EQ(opened.highlighted, Rows{start.rows[2]}) << ::testing::PrintToString(opened);
    EXPECT_EQ(opened.paneField("Subject: "), "Re: Holiday plans");
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandLines().size() > linesBefore; }, windowPatience));
    const std::string line = commandLines().back();
    EXPECT_NE(line.find("\"result\":\"succeeded\""), std::string::npos) << line;
    // The Command Log's line is written on a queue of its own, so it may come before the mode ends.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !program.engine().gate().isInSelectMode(); }, windowPatience));
}

} // namespace
} // namespace kestrova::uitest
