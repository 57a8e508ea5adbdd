/*
 * Checks that putting plain text on the clipboard replaces the whole content, so HTML left by an
 * earlier copy is gone too.
 */
#include "ui/ports/QtPasteboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(QtPasteboard, ReplacesEverythingTheClipboardHeldWithPlainText) {
    auto* held = new QMimeData;
    held->setHtml("<b>held</b>");
    held->setText("held");
    // The clipboard takes ownership of the data here, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(held);

    QtPasteboard().replaceWithPlainText("kestrova://message/a%40b\nkestrova://message/c%40d");
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text().toStdString(), "kestrova://message/a%40b\nkestrova://message/c%40d");
    EXPECT_FALSE(now->hasHtml());
}

} // namespace
} // namespace kestrova::ui
