// Qt's end of a start that no platform can make, or that does not come up in time, is the start's
// one line and exit status 1, and what Qt says on the way is shown only once it has started or
// given up.

#include "ui/desktop/PlatformStartGuard.hpp"

#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/ListeningSocket.hpp"

#include <QProcess>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace kestrova::ui {
namespace {

// A Qt message handler is a plain function pointer and can capture nothing, so what it hears goes
// into this one list. The list lasts as long as the process, which is why the test that reads it
// clears it first.
std::vector<std::string>& heard() {
    static std::vector<std::string> messages;
    return messages;
}

void hear(QtMsgType, const QMessageLogContext&, const QString& message) {
    heard().push_back(message.toStdString());
}

TEST(PlatformStartGuard, PassesOnWhatQtSaidOnceItHasStarted) {
    heard().clear();
    // `hear` is installed before the guard is made, so it is the handler in place when the guard
    // begins and the one that gets the held-back message once the guard's scope closes.
    const QtMessageHandler before = qInstallMessageHandler(hear);
    {
        const PlatformStartGuard guard(Duration::seconds(60));
        qWarning("could not connect to the display's first screen");
        EXPECT_TRUE(heard().empty()) << "shown while Qt still starts";
    }
    // With the guard gone this reaches `hear` directly. The comparison below also fixes the order:
    // the held message comes first, and each comes once.
    qWarning("after");
    qInstallMessageHandler(before);
    EXPECT_EQ(heard(),
              (std::vector<std::string>{"could not connect to the display's first screen", "after"}));
}

TEST(PlatformStartGuardDeathTest, TurnsQtsEndIntoOneLineQuotingWhatItSaidFirst) {
    // The threadsafe style runs the test binary anew for the child instead of going on from a bare
    // fork, so threads already running in this process do not disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is unescaped twice: `\\\\n` here is `\\n` to the regular expression, which
    // matches a backslash and an `n`. Qt's line break must therefore come out escaped, which keeps
    // the report on one line. The text quoted is the earlier warning, not the fatal message that
    // ends the process.
    EXPECT_EXIT(
        {
            const PlatformStartGuard guard(Duration::seconds(60));
            qWarning("Could not load the Qt platform plugin \"xcb\"\nin \"\"");
            qFatal("This application failed to start. Reinstalling the application may fix this problem.");
        },
        ::testing::ExitedWithCode(1),
        // The last line: what Qt says as it ends never reaches the terminal.
        "kestrova: no platform could start: Qt said \"Could not load the Qt platform plugin "
        "\\\\\"xcb\\\\\"\\\\nin "
        "\\\\\"\\\\\"\"\n$");
}

/// The answer of an X server that takes a connection: a setup of no screens and no formats.
std::string xSetup() {
    // An X setup reply is an 8-byte header and then as many 4-byte words as the header announces:
    // 8 + 8 * 4 = 40. Bytes not set below stay zero, the counts of screens and formats among them.
    // Numbers are stored low byte first, as a little-endian client reads them.
    std::string setup(40, '\0');
    setup[0] = 1;                                             // success
    setup[2] = 11;                                            // protocol 11.0
    setup[6] = 8;                                             // 8 words follow
    // The length is passed because the literal ends in a zero byte of its own, at which a string
    // made from the pointer alone would stop, after three bytes.
    setup.replace(16, 4, std::string("\xff\xff\x1f\x00", 4)); // the ids the client may make
    return setup;
}

TEST(PlatformStartGuard, AStartOnADisplayThatAnswersJunkOrOnlyTheCheckEndsInOneLineWithinItsLimit) {
    const std::string junk = "kestrova junk";
    const struct {
        std::string label;
        /// Sets the display up and the process's surroundings; what it returns is held while Qt starts.
        std::function<std::shared_ptr<void>(const std::filesystem::path& sockets, QProcessEnvironment&)> set;
    } cases[] = {
        {"a Wayland socket that sends junk at once",
         [&](const std::filesystem::path& sockets, QProcessEnvironment& environment) {
             auto compositor = std::make_shared<uitest::ListeningSocket>(sockets / "wayland-junk");
             // The junk goes out as soon as a connection is accepted; the next case first waits
             // for the client to write something.
             compositor->sendToEach(junk, false);
             environment.insert("QT_QPA_PLATFORM", "wayland");
             environment.insert("WAYLAND_DISPLAY",
                                QString::fromStdString((sockets / "wayland-junk").string()));
             return compositor;
         }},
        {"a Wayland socket that answers the first request with junk",
         [&](const std::filesystem::path& sockets, QProcessEnvironment& environment) {
             auto compositor = std::make_shared<uitest::ListeningSocket>(sockets / "wayland-junk");
             compositor->sendToEach(junk, true);
             environment.insert("QT_QPA_PLATFORM", "wayland");
             environment.insert("WAYLAND_DISPLAY",
                                QString::fromStdString((sockets / "wayland-junk").string()));
             return compositor;
         }},
        {"an X server that answers the check's connection only",
         [](const std::filesystem::path&, QProcessEnvironment& environment) {
             auto server = std::make_shared<uitest::FakeXServer>();
             EXPECT_TRUE(server->socket->isListening());
             // Only the first connection gets the setup, and `xcb_connect` below returns once it
             // has read it, so the answer is used up before the peer starts. A later connection is
             // accepted and then met with silence.
             server->socket->sendToEach(xSetup(), true, true);
             const std::string display = server->display();
             // The check's connection, which stays open while Qt makes its own.
             xcb_connection_t* check = xcb_connect(display.c_str(), nullptr);
             EXPECT_EQ(xcb_connection_has_error(check), 0);
             environment.insert("QT_QPA_PLATFORM", "xcb");
             environment.insert("DISPLAY", QString::fromStdString(display));
             // The deleter ignores the pointer it is given: it closes the client's connection, and
             // its captured `server` keeps the socket alive until then.
             return std::shared_ptr<void>(server.get(), [server, check](void*) { xcb_disconnect(check); });
         }},
        {"a frame buffer that is not there",
         [](const std::filesystem::path& sockets, QProcessEnvironment& environment) {
             environment.insert("QT_QPA_PLATFORM",
                                "linuxfb:fb=" + QString::fromStdString((sockets / "fb0").string()));
             return std::shared_ptr<void>();
         }},
    };
    for (const auto& [label, set] : cases) {
        SCOPED_TRACE(label);
        const TemporaryFolder sockets;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The desktop that runs the tests may have set these, and only the case's own values may
        // choose the platform.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"}) {
            environment.remove(name);
        }
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(sockets.path().string()));
        // Destruction runs backwards, so the process object goes first, then the display, then the
        // folder with its socket file.
        const std::shared_ptr<void> held = set(sockets.path(), environment);
        QProcess start;
        start.setProcessEnvironment(environment);
        start.start(KESTROVA_PLATFORM_START_PEER, {"300"});
        ASSERT_TRUE(start.waitForFinished(60'000)) << "the start hung";
        const std::string errors = start.readAllStandardError().toStdString();
        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(start.exitCode(), 1) << errors;
        EXPECT_EQ(errors.find("kestrova: no platform could start: "), 0U) << errors;
        // The first line break must be the last character. Empty output would pass here, as both
        // sides wrap to the same largest value, but fails the check before.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    }
}

TEST(PlatformStartGuard, AStartThatComesUpInTimeGoesOn) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(KESTROVA_PLATFORM_START_PEER, {"60000"});
    ASSERT_TRUE(start.waitForFinished(60'000));
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
}

} // namespace
} // namespace kestrova::ui
