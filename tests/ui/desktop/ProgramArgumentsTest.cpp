// The process arguments as a person types them: help is printed, and neither a dump flag without
// its path nor an argument the program does not know stops it from starting.

#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/ProgramCopy.hpp"

#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::uitest {
namespace {

TEST(ProgramArguments, HelpPrintsTheUsageAndExitsWithZero) {
    TemporaryFolder home;
    ProgramCopy copy(home.path(), {"--help"});
    ASSERT_TRUE(copy.process.waitForFinished(60'000));
    EXPECT_EQ(copy.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.process.exitCode(), 0);
    EXPECT_TRUE(copy.process.readAllStandardOutput().startsWith("usage: kestrova "));
}

TEST(ProgramArguments, ADumpFlagWithoutItsPathAndAnUnknownArgumentStartTheProgram) {
    TemporaryFolder home;
    ProgramCopy copy(home.path(), {"--frobnicate", "--dump-ax"});
    // The session line shows that the program launched as usual and checked Mail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(ProgramCopy::commandLog(home.path())); },
                                60'000))
        << copy.process.readAllStandardError().toStdString();
    EXPECT_EQ(copy.process.state(), QProcess::Running);
    EXPECT_TRUE(copy.process.readAllStandardError().contains("passing over the argument \"--frobnicate\""));
}

} // namespace
} // namespace kestrova::uitest
