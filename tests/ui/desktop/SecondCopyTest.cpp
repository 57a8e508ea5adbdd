#include "support/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

/// The program as the build made it, in its bundle, started with a private home and runtime
/// folder on the offscreen platform.
struct Copy {
    explicit Copy(const TemporaryFolder& home, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [variable, folder] :
             {std::pair{"XDG_RUNTIME_DIR", "runtime"}, std::pair{"XDG_CONFIG_HOME", "config"},
              std::pair{"XDG_STATE_HOME", "state"}}) {
            environment.insert(variable, QString::fromStdString((home.path() / folder).string()));
        }
        process.setProcessEnvironment(environment);
        // The tests run from their folder in the build folder, beside the program's bundle.
        process.start(QCoreApplication::applicationDirPath() + "/../Kestrova.app/kestrova", arguments);
    }
    ~Copy() {
        process.kill();
        process.waitForFinished();
    }

    QProcess process;
};

/// Whether a settings file in `folder` holds the Settings window's frame.
bool keepsWindowFrame(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        QFile file(QString::fromStdString(entry.path().string()));
        if (entry.path().extension() == ".plist" && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains("<key>KestrovaSettings</key>")) {
            return true;
        }
    }
    return false;
}

/// A private runtime folder, as the user's is.
void makeRuntimeFolder(const TemporaryFolder& home) {
    std::filesystem::create_directory(home.path() / "runtime");
    std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all);
}

TEST(SecondCopy, HandsOverToTheRunningCopyWhichShowsItsSettingsWindow) {
    TemporaryFolder home;
    makeRuntimeFolder(home);

    Copy first(home);
    ASSERT_TRUE(first.process.waitForStarted());
    // The first copy listens once launch is through; the bundle's info file names the socket.
    const std::filesystem::path socket = home.path() / "runtime/Kestrova/notify" /
                                         "org.tallowmere.Kestrova.showSettings" /
                                         std::to_string(first.process.processId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socket); }, 60'000));

    Copy second(home);
    ASSERT_TRUE(second.process.waitForFinished(60'000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();

    // The window keeps its first place in the settings, the one sign another process can see.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keepsWindowFrame(home.path() / "config"); }, 30'000));
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

TEST(SecondCopy, HandsItsLinksToTheRunningCopyWhichOpensTheirMessage) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    // The running copy is this process, as the bundle's copy would be.
    DesktopProgram first({.settingsFolder = home.path() / "settings",
                          .logFolder = home.path() / "log",
                          .runtimeFolder = home.path() / "runtime/Kestrova",
                          .bundle = {.identifier = "org.tallowmere.Kestrova"}});
    ASSERT_TRUE(first.launch());
    const auto selection = [&first] {
        const sim::MailState state = first.simulated().mail.model().state();
        return std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content).selection;
    };
    ASSERT_NE(selection(), std::vector<std::string>{"<lunch@work.example>"});

    Copy second(home, {"kestrova://message/lunch%40work.example"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.process.state() == QProcess::NotRunning; }, 60'000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return selection() == std::vector<std::string>{"<lunch@work.example>"}; }, 30'000));
}

} // namespace
} // namespace kestrova::ui
