/*
 * Opens real modal message boxes and answers them as a user would, by clicks and key presses, to
 * check their result, buttons and text format. Showing an alert blocks in an event loop of its
 * own, so each test first queues its answer with whenShown() and only then runs the alert; in the
 * other order nothing would ever close the box. The box exists only during that call, so the
 * answer checks it there or copies out what the test reads afterwards.
 */
#include "ui/ports/QtAlerts.hpp"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

/// Runs `answer` on the alert once it shows.
void whenShown(std::function<void(QMessageBox&)> answer) {
    QTimer::singleShot(10, [answer = std::move(answer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // The box is not up yet, so the same answer is queued for another try in 10 ms. It is
            // copied, because the lambda's captures are constant.
            whenShown(answer);
            return;
        }
        answer(*box);
    });
}

QPushButton* button(QMessageBox& box, const QString& title) {
    for (QAbstractButton* each : box.buttons()) {
        if (each->text() == title) {
            return qobject_cast<QPushButton*>(each);
        }
    }
    // No button has this title. One test relies on this to show that Cancel is absent.
    return nullptr;
}

// The title carries tags that a rich text label would swallow, so finding them whole later shows
// that the text was taken literally.
const Alerts::Warning warning{"Unsubscribe from <b>News</b>?", "Mail will & block the sender.",
                              "Unsubscribe & Block"};

TEST(QtAlerts, OnlyTheFirstButtonConfirms) {
    static const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool confirmed;
    } cases[] = {
        {"the first button", [](QMessageBox& box) { button(box, "Unsubscribe & Block")->click(); }, true},
        {"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
        {"Cancel", [](QMessageBox& box) { button(box, "Cancel")->click(); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"closing the box", [](QMessageBox& box) { box.close(); }, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        whenShown(entry.answer);
        EXPECT_EQ(QtAlerts().runWarning(warning), entry.confirmed);
    }
}

TEST(QtAlerts, ShowsTheTextsLiterallyAsAWarning) {
    QStringList texts;
    whenShown([&texts](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.buttons().size(), 2);
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            // A message box also has labels without text, such as the one for its icon, whose
            // format does not matter.
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
                texts << label->text();
            }
        }
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_FALSE(QtAlerts().runWarning(warning));
    EXPECT_TRUE(texts.contains("Unsubscribe from <b>News</b>?")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Mail will & block the sender.")) << texts.join('|').toStdString();
}

TEST(QtAlerts, ANamedSecondButtonStandsInForCancel) {
    Alerts::Warning offer = warning;
    // The title replaces Cancel instead of adding a third button, and pressing it still answers
    // false.
    offer.secondTitle = "Not Now";
    whenShown([](QMessageBox& box) {
        EXPECT_EQ(button(box, "Cancel"), nullptr);
        button(box, "Not Now")->click();
    });
    EXPECT_FALSE(QtAlerts().runWarning(offer));
}

TEST(QtAlerts, ANoticeHasOneButtonAndPlainTexts) {
    QStringList texts;
    int buttons = 0;
    whenShown([&](QMessageBox& box) {
        buttons = static_cast<int>(box.buttons().size());
        for (const QLabel* label : box.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
                texts << label->text();
            }
        }
        // With a single button, Return is enough to end the notice, which gives no answer to
        // check.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QtAlerts().runNotice({"Kestrova couldn't move itself", "(<i>Permission denied</i>)"});
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(texts.contains("(<i>Permission denied</i>)")) << texts.join('|').toStdString();
}

} // namespace
} // namespace kestrova::ui
