#include "core/gate/KeyGate.hpp"
#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/harness/Screenshots.hpp"

#include <chrono>

namespace kestrova::uitest {
namespace {

using Rows = std::vector<std::string>;
using DesktopCommandsShown = DesktopProgramRig;

TEST_F(DesktopCommandsShown, SearchShowsWhatIsTypedAndEscapeGivesTheKeyboardBackToTheList) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);
    type(Qt::Key_Slash);
    const ShownMail searching = waitForMail([](const ShownMail& now) { return now.searchHasKeyboard; });
    ASSERT_TRUE(searching.searchHasKeyboard) << ::testing::PrintToString(searching);
    EXPECT_NE(logLineOf("search").find("\"result\":\"succeeded\""), std::string::npos);
    waitUntilNoCommandRuns();
    // Keys typed while Mail settles after a search pass to it, whatever they are.
    const auto settled =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(KeyGate::settleCap(Command::search));
    for (const Qt::Key key : {Qt::Key_J, Qt::Key_E}) {
        type(key);
    }
    const ShownMail typed = waitForMail([](const ShownMail& now) { return now.search == "je"; });
    EXPECT_EQ(typed.search, "je") << "keys typed into the search field are Mail's";
    saveScreenshot(program.window(), "search");

    type(Qt::Key_Escape);
    const ShownMail left = waitForMail([](const ShownMail& now) { return !now.searchHasKeyboard; });
    EXPECT_FALSE(left.searchHasKeyboard) << ::testing::PrintToString(left);
    EXPECT_EQ(left.search, "");
    EXPECT_EQ(left.rows, start.rows) << "neither j nor e ran while the search field had the keyboard";
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::chrono::steady_clock::now() >= settled; }, windowPatience));
    type(Qt::Key_J);
    EXPECT_NE(logLineOf("next").find("\"result\":\"succeeded\""), std::string::npos);
    const ShownMail moved =
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[1]}; });
    EXPECT_EQ(moved.highlighted, Rows{start.rows[1]});
}

} // namespace
} // namespace kestrova::uitest
