// How the program as a person starts it begins and ends in its surroundings: asked to end by the
// system, and started without a runtime folder.

#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/ProgramCopy.hpp"

#include <QTest>
#include <csignal>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kestrova::uitest {
namespace {

TEST(ProgramEnds, ASignalToEndPolitelyEndsItAsQuitDoes) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        TemporaryFolder home;
        ProgramCopy copy(home.path());
        ASSERT_TRUE(copy.process.waitForStarted());
        const std::filesystem::path runtime = home.path() / "runtime/Kestrova";
        const std::string pid = std::to_string(copy.process.processId());
        const std::filesystem::path registration = runtime / "running" / (pid + ".json");
        const std::filesystem::path socket =
            ProgramCopy::secondStartSocket(home.path(), copy.process.processId());
        // The session line shows that launch is through.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::filesystem::exists(registration) && std::filesystem::exists(socket) &&
                       std::filesystem::exists(ProgramCopy::commandLog(home.path()));
            },
            60'000));

        ::kill(static_cast<pid_t>(copy.process.processId()), number);
        ASSERT_TRUE(copy.process.waitForFinished(60'000));
        EXPECT_EQ(copy.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.process.exitCode(), 0) << copy.process.readAllStandardError().toStdString();
        EXPECT_FALSE(std::filesystem::exists(registration));
        EXPECT_FALSE(std::filesystem::exists(socket));
    }
}

TEST(ProgramEnds, WithoutARuntimeFolderItMakesAPrivateOneAndSaysWhereOnce) {
    TemporaryFolder home;
    std::filesystem::create_directory(home.path() / "tmp");
    QProcessEnvironment environment = ProgramCopy::environment(home.path());
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", QString::fromStdString((home.path() / "tmp").string()));
    ProgramCopy copy(environment, {"--keys", "j"});
    ASSERT_TRUE(copy.process.waitForFinished(60'000));
    const std::string errors = copy.process.readAllStandardError().toStdString();
    EXPECT_EQ(copy.process.exitCode(), 0) << errors;

    const std::filesystem::path folder =
        home.path() / "tmp" / fmt::format("kestrova-runtime-{}", ::geteuid());
    EXPECT_EQ(errors.find("QStandardPaths"), std::string::npos) << errors;
    const std::string note = "XDG_RUNTIME_DIR is not set; using " + folder.string();
    EXPECT_NE(errors.find(note), std::string::npos) << errors;
    EXPECT_EQ(errors.find(note), errors.rfind(note)) << errors;
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    ProgramCopy::removeShortSocketFolders(folder);
}

} // namespace
} // namespace kestrova::uitest
