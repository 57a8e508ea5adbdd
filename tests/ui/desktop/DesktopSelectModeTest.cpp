#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/panels/SelectModeRingWindow.hpp"

#include <QListView>

namespace kestrova::uitest {
namespace {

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
            10'000);
        return found;
    }
};

TEST_F(DesktopSelectMode, TheArrowMovesTheRingWhichItsWindowFollowsAndAClickInMailEndsTheMode) {
    showAndWaitUntilReady();
    type(Qt::Key_X);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mode().has_value(); }, 10'000));
    const int start = mode()->ring;
    const std::optional<QRect> first = ringOtherThan(std::nullopt);
    ASSERT_TRUE(first) << "the ring shows around the row";

    type(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode() && mode()->ring == start + 1; }, 10'000));
    const std::optional<QRect> second = ringOtherThan(first);
    ASSERT_TRUE(second) << "the ring window follows the ring";
    EXPECT_GT(second->top(), first->top()) << "one row down";

    auto* list = program.window().findChildren<QListView*>().at(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !program.engine().gate().isInSelectMode(); }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<ui::SelectModeRingWindow>() == nullptr; }, 10'000));
}

} // namespace
} // namespace kestrova::uitest
