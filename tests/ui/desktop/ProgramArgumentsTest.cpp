// The process arguments as a person types them: help is printed, keys without their value are
// refused, and neither a dump flag without its path nor an argument the program does not know
// stops it from starting.

#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/ProgramCopy.hpp"

#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::uitest {
namespace {

TEST(ProgramArguments, HelpPrintsTheUsageAndExitsWithZero) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        TemporaryFolder home;
        ProgramCopy copy(home.path(), {help});
        ASSERT_TRUE(copy.process.waitForFinished(60'000));
        EXPECT_EQ(copy.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.process.exitCode(), 0);
        EXPECT_TRUE(copy.process.readAllStandardOutput().startsWith("usage: kestrova "));
    }
}

TEST(ProgramArguments, KeysWithoutTheirValuePrintTheUsageAndExitWithTwo) {
    TemporaryFolder home;
    ProgramCopy copy(home.path(), {"--keys"});
    ASSERT_TRUE(copy.process.waitForFinished(60'000)) << "the program started without the keys";
    EXPECT_EQ(copy.process.exitCode(), 2);
    EXPECT_EQ(copy.process.readAllStandardOutput(), "");
    const QByteArray errors = copy.process.readAllStandardError();
    EXPECT_TRUE(errors.startsWith("kestrova: --keys needs a value\nusage: kestrova "))
        << errors.toStdString();
    EXPECT_FALSE(std::filesystem::exists(ProgramCopy::commandLog(home.path())));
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
