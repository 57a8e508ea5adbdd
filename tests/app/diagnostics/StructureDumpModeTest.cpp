/*
 * Launches the app delegate with "--dump-ax" and a path, then checks the three ways the mode
 * reports back: the dump with its status file, the error stream and the exit status. Each test
 * sets up permission or the output path first, calls launch(), and moves the rig's clock on when
 * the outcome takes time.
 */
#include "app/diagnostics/StructureDumpMode.hpp"

#include "platform/files/FileIO.hpp"
#include "support/app/AppDelegateRig.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace kestrova {
namespace {

/// The rig's delegate with the real dump mode, launched with "--dump-ax" and `output`.
class StructureDumpModeTest : public ::testing::Test {
protected:
    fixtures::AppDelegateRig rig;
    std::ostringstream errors;

    std::filesystem::path output() const { return rig.root.path() / "dump.txt"; }
    // The ending is added to the whole name, not swapped for the old one: "dump.txt" gives
    // "dump.txt.status".
    std::filesystem::path status(const std::filesystem::path& of) const { return of.string() + ".status"; }

    void launch(const std::filesystem::path& path) {
        rig.process.arguments = {"--dump-ax", path.string()};
        AppMakers makers = rig.makers();
        // The real mode has to be in the makers before the delegate is made from them; it writes
        // its messages to `errors`, where the tests can read them.
        makers.dumpMode = std::make_shared<StructureDumpMode>(rig.application, errors);
        rig.delegate = AppDelegate::make({rig.application, *rig.runningApplications, rig.notifications,
                                          rig.activation, rig.scheduler.mainQueue(), rig.process},
                                         makers);
        rig.delegate->applicationDidFinishLaunching();
        // Gives work queued by the launch a moment to run before a test looks at the results.
        rig.runFor(0.1);
    }

    static std::optional<std::string> read(const std::filesystem::path& path) {
        return platform::FileIO::readWhole(path);
    }
};

TEST_F(StructureDumpModeTest, ATrustedRunWritesTheDumpAndExitsWithZero) {
    launch(output());
    // Stops the test if there is no file, since the next line dereferences the result.
    ASSERT_TRUE(read(output()));
    EXPECT_FALSE(read(output())->empty());
    EXPECT_EQ(read(status(output())), "ok\n");
    EXPECT_EQ(errors.str(), "Wrote Mail's structure to " + output().string() + "\n");
    EXPECT_EQ(rig.application.exitStatus, 0);
    EXPECT_FALSE(rig.delegate->statusMenu()) << "the normal launch never runs";
}

TEST_F(StructureDumpModeTest, AnUntrustedRunWaitsAndWritesSoonAfterTheGrant) {
    rig.fake.setTrusted(false);
    launch(output());
    // Half a minute without permission neither ends the run nor creates the dump; only the status
    // file tells that it is waiting.
    rig.runFor(30);
    EXPECT_EQ(read(status(output())), "waiting for Accessibility permission\n");
    EXPECT_FALSE(read(output()));
    EXPECT_FALSE(rig.application.exitStatus);

    rig.fake.setTrusted(true);
    // The grant is noticed with a delay, and 2.1 seconds is the most this test allows for it.
    rig.runFor(2.1);
    EXPECT_EQ(read(status(output())), "ok\n");
    EXPECT_EQ(rig.application.exitStatus, 0);
}

TEST_F(StructureDumpModeTest, AnOutputThatCannotBeWrittenExitsWithOneAndSaysWhy) {
    // A folder stands where the dump should go; the status file beside it can still be written.
    const std::filesystem::path folder = rig.root.path() / "taken";
    std::filesystem::create_directory(folder);
    launch(folder);
    EXPECT_EQ(rig.application.exitStatus, 1);
    EXPECT_TRUE(errors.str().starts_with("Dump failed: ")) << errors.str();
    const std::optional<std::string> written = read(status(folder));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->starts_with("error: ")) << *written;
}

TEST_F(StructureDumpModeTest, AnOutputInAMissingFolderExitsWithOne) {
    // The parent folder is never created, so the status file has nowhere to go either; the exit
    // status and the error stream are what is left to check.
    const std::filesystem::path missing = rig.root.path() / "missing" / "dump.txt";
    launch(missing);
    EXPECT_EQ(rig.application.exitStatus, 1);
    EXPECT_TRUE(errors.str().starts_with("Dump failed: ")) << errors.str();
}

} // namespace
} // namespace kestrova
