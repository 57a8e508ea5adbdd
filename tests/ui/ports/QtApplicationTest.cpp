#include "ui/ports/QtApplication.hpp"

#include <QApplication>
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

} // namespace
} // namespace kestrova::ui
