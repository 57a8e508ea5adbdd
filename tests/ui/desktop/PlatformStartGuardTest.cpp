// Qt's end of a start that no platform can make is the start's one line and exit status 1, and
// what Qt says on the way is shown only once it has started or given up.

#include "ui/desktop/PlatformStartGuard.hpp"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

std::vector<std::string>& heard() {
    static std::vector<std::string> messages;
    return messages;
}

void hear(QtMsgType, const QMessageLogContext&, const QString& message) {
    heard().push_back(message.toStdString());
}

TEST(PlatformStartGuard, PassesOnWhatQtSaidOnceItHasStarted) {
    heard().clear();
    const QtMessageHandler before = qInstallMessageHandler(hear);
    {
        const PlatformStartGuard guard;
        qWarning("could not connect to the display's first screen");
        EXPECT_TRUE(heard().empty()) << "shown while Qt still starts";
    }
    qWarning("after");
    qInstallMessageHandler(before);
    EXPECT_EQ(heard(),
              (std::vector<std::string>{"could not connect to the display's first screen", "after"}));
}

TEST(PlatformStartGuardDeathTest, TurnsQtsEndIntoOneLineQuotingWhatItSaidFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const PlatformStartGuard guard;
            qWarning("Could not load the Qt platform plugin \"xcb\"\nin \"\"");
            qFatal("This application failed to start. Reinstalling the application may fix this problem.");
        },
        ::testing::ExitedWithCode(1),
        // The last line: what Qt says as it ends never reaches the terminal.
        "kestrova: no platform could start: Qt said \"Could not load the Qt platform plugin "
        "\\\\\"xcb\\\\\"\\\\nin "
        "\\\\\"\\\\\"\"\n$");
}

} // namespace
} // namespace kestrova::ui
