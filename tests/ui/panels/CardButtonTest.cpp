/*
 * Checks the button made for floating cards, first alone for size, font and focus, then inside a
 * `ReminderWindow`, where a click has to act while the keyboard stays with another window. The
 * second test shows and activates an ordinary window first, so there is a focus to lose.
 */
#include "ui/panels/CardButton.hpp"

#include "ui/harness/Typing.hpp"
#include "ui/panels/ReminderWindow.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(CardButton, Is30HighAnd28WiderThanItsTitleAndNeverTakesFocus) {
    for (const bool prominent : {true, false}) {
        const CardButton button("Got It", prominent);
        EXPECT_EQ(button.sizeHint().height(), 30);
        // Measured in the button's own font, because the prominent one is demi-bold and the same
        // title can have another width.
        EXPECT_EQ(button.sizeHint().width(), button.fontMetrics().horizontalAdvance("Got It") + 28);
        EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(button.font().weight(), prominent ? QFont::DemiBold : QFont::Normal);
    }
}

TEST(ReminderWindow, FloatsWithoutTakingFocusAndItsButtonsActOnTheFirstClick) {
    QWidget mail;
    mail.resize(400, 300);
    uitest::showWindow(mail);
    const QWidget* activeBefore = QApplication::activeWindow();

    ReminderWindow card(18);
    EXPECT_TRUE(card.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(card.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(card.testAttribute(Qt::WA_ShowWithoutActivating));
    int clicks = 0;
    // Qt's parent tree owns the layout and the button, so both go with the card.
    auto* layout = new QHBoxLayout(card.contentWidget());
    auto* button = new CardButton("Turn On", true);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    card.setFrame({{100, 100}, {200, 60}});
    card.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    // No click to activate the card comes before this one, so a single click must count.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(QApplication::activeWindow(), activeBefore) << "the keyboard stays where it was";
    EXPECT_FALSE(card.isActiveWindow());
    card.orderOut();
    EXPECT_FALSE(card.isVisible());
}

} // namespace
} // namespace kestrova::ui
