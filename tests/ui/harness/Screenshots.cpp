/*
 * Saves a picture of a window, named after the running test, into the folder that an environment
 * variable gives.
 */
#include "ui/harness/Screenshots.hpp"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kestrova::uitest {

void saveScreenshot(QWidget& window, std::string_view windowName) {
    const char* folder = std::getenv("KESTROVA_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    QDir().mkpath(QString::fromUtf8(folder));
    // Handles events still waiting, such as layout and paint requests, before the grab.
    QApplication::processEvents();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name =
        test == nullptr ? QString() : QString::fromUtf8(test->test_suite_name()) + "." + test->name();
    // Parameterized tests have slashes in their names, which would read as folders: "A/B.c/0"
    // becomes "A_B.c_0".
    name.replace('/', '_');
    const QString file =
        QDir(QString::fromUtf8(folder))
            .filePath(name + "-" + QString::fromUtf8(windowName.data(), windowName.size()) + ".png");
    EXPECT_TRUE(window.grab().save(file)) << "could not save " << file.toStdString();
}

} // namespace kestrova::uitest
