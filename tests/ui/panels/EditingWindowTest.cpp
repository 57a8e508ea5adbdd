/*
 * Checks the Command keys of an `EditingWindow` with a text field in it: W closes, Q asks to
 * terminate, and A, X and Z edit the field.
 */
#include "ui/panels/EditingWindow.hpp"

#include "ui/harness/Typing.hpp"

#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

/// An editing window with a text field, whose close a test may refuse.
class NotesWindow final : public EditingWindow {
public:
    // Keeps a reference to the caller's counter, which must outlive the window; the tests declare
    // it first.
    explicit NotesWindow(int& terminations) : EditingWindow([&terminations] { ++terminations; }) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        field->setFocus();
    }

    QLineEdit* field = new QLineEdit(this);
    bool refusesClose = false;

protected:
    // An ignored close event keeps the window open, an accepted one hides it.
    void closeEvent(QCloseEvent* event) override { event->setAccepted(!refusesClose); }
};

TEST(EditingWindow, CommandWClosesThroughTheNormalPathSoARefusalHolds) {
    int terminations = 0;
    NotesWindow window(terminations);
    uitest::showWindow(window);

    window.refusesClose = true;
    uitest::pressCommand(*window.field, Qt::Key_W);
    EXPECT_TRUE(window.isVisible());

    window.refusesClose = false;
    uitest::pressCommand(*window.field, Qt::Key_W);
    EXPECT_FALSE(window.isVisible());
    // Closing a window, refused or not, must not count as a request to terminate.
    EXPECT_EQ(terminations, 0);
}

TEST(EditingWindow, CommandQAsksToTerminateAndEditKeysActOnTheFocusedField) {
    int terminations = 0;
    NotesWindow window(terminations);
    uitest::showWindow(window);

    // "draft" is typed, selected and cut, leaving the field empty; undo then brings it back.
    QTest::keyClicks(window.field, "draft");
    uitest::pressCommand(*window.field, Qt::Key_A);
    EXPECT_EQ(window.field->selectedText(), "draft");
    uitest::pressCommand(*window.field, Qt::Key_X);
    EXPECT_EQ(window.field->text(), "");
    uitest::pressCommand(*window.field, Qt::Key_Z);
    EXPECT_EQ(window.field->text(), "draft");

    uitest::pressCommand(*window.field, Qt::Key_Q);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(window.isVisible()) << "the application decides how to end";
}

} // namespace
} // namespace kestrova::ui
