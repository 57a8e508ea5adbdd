#include "ui/ports/QtApplication.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(QtApplication, EndsTheLoopItIsAskedToEndBeforeItRuns) {
    QtApplication application;
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    int terminations = 0;
    application.setWillTerminate([&] { ++terminations; });
    EXPECT_FALSE(application.isEnding());

    application.terminate();
    EXPECT_TRUE(application.isEnding());
    EXPECT_EQ(terminations, 0) << "the termination path runs as the loop ends";
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(terminations, 1);

    application.exit(3);
    EXPECT_EQ(application.run(), 3);
    EXPECT_EQ(terminations, 1) << "exiting skips the termination path";
}

TEST(QtApplication, EndsTheLoopWhenANestedLoopTookTheRequestToEndBeforeItRan) {
    QtApplication application;
    int terminations = 0;
    application.setWillTerminate([&] { ++terminations; });
    // As a modal alert or a posting's wait during launch turns a loop of its own.
    application.terminate();
    QEventLoop nested;
    QTimer::singleShot(10'000, &nested, &QEventLoop::quit);
    nested.exec();

    // Fails rather than hangs when the request was lost.
    QTimer lost;
    lost.setSingleShot(true);
    QObject::connect(&lost, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    lost.start(10'000);
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(terminations, 1);
}

} // namespace
} // namespace kestrova::ui
