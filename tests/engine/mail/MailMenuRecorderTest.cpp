/*
 * Checks the recording made from a running Mail: its menu tree, its string tables and its
 * calibrated language, stamped with system and Mail versions. The two version texts are tested
 * alone first, and the Recorder fixture then sets up tables and an Info property list on disk and
 * records a simulated Mail. A version or language that cannot be told leaves a gap in the
 * recording, whereas an unreadable menu bar means no recording at all.
 */
#include "engine/mail/MailMenuRecorder.hpp"

#include "platform/plist/PlistConversion.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "support/engine/MailMenuReading.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

// Version 15.4.1 becomes "15.4", and the build follows in brackets unless it is absent or empty.
// The build is cut at its first zero byte, and an invalid byte turns into the replacement
// character U+FFFD, written as EF BF BD in UTF-8.
TEST(MailMenuRecorder, WritesTheSystemVersionWithoutPatchAndWithARepairedBuild) {
    // The length 11 counts six characters, the zero byte and four more; without it, std::string
    // would stop at the zero and the case would test nothing new.
    const struct {
        const char* what;
        std::optional<std::string> build;
        std::string expected;
    } cases[] = {
        {"build string", "24E263", "15.4 (24E263)"},
        {"empty build string", "", "15.4"},
        {"no build string", std::nullopt, "15.4"},
        {"bytes after a zero byte", std::string("24E263\0junk", 11), "15.4 (24E263)"},
        {"invalid UTF-8", "24E\xff", "15.4 (24E\xef\xbf\xbd)"},
    };
    for (const auto& example : cases) {
        sim::FakeSystemFacts system;
        system.version = {15, 4, 1};
        // Removes whatever build the fake starts with, so "no build string" really has none.
        system.kernelStrings.clear();
        if (example.build) {
            system.kernelStrings["kern.osversion"] = *example.build;
        }
        EXPECT_EQ(MailMenuRecorder::macOSVersion(system), example.expected) << example.what;
    }
}

// A missing bundle or an unreadable property list makes the whole text "?". If the list can be
// read, each unusable half is replaced alone.
TEST(MailMenuRecorder, ReadsMailsVersionFromItsBundle) {
    TemporaryFolder root;
    const platform::RootedFileSource files(root.path());
    // The place where writeInfo puts the property list, seen from the temporary root.
    const std::filesystem::path bundle = "/System/Applications/Mail.app";
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, std::nullopt), "?");
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "?") << "no Info property list";

    ASSERT_EQ(sim::MailBundle::writeInfo(root.path(), {"16.1", "3826.500.2"}), std::nullopt);
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "16.1 (3826.500.2)");

    // Replaces the file with one whose build is the number 3826. Only texts count, so that half
    // becomes "?" while "16.1" stays.
    root.write("System/Applications/Mail.app/Contents/Info.plist",
               *platform::PlistConversion::xmlFromDictionary(
                   {{"CFBundleShortVersionString", "16.1"}, {"CFBundleVersion", 3826}}));
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "16.1 (?)");
    root.write("System/Applications/Mail.app/Contents/Info.plist", "not a list");
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "?");
}

/// The simulated Mail with its files below a temporary root.
struct Recorder : ::testing::Test {
    // Declared before files, which takes its path, just as the scheduler comes before the fake.
    TemporaryFolder root;
    platform::RootedFileSource files{root.path()};
    sim::FakeSystemFacts system;
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};

    void SetUp() override {
        ASSERT_EQ(sim::MailBundle::writeTables(root.path(), sim::MailStringCatalog::tables()), std::nullopt);
        ASSERT_EQ(sim::MailBundle::writeInfo(root.path(), {"16.1", "3826.500.2"}), std::nullopt);
    }

    // Without a bundle, the version is still found in the files written by SetUp, so record has a
    // default place to look.
    std::optional<MailMenuRecorder::Recording>
    record(std::int32_t pid, std::optional<std::filesystem::path> bundle = std::nullopt) {
        return MailMenuRecorder::record(fake, scheduler, files, system, pid, bundle);
    }
};

TEST_F(Recorder, RecordsMenusTablesAndLanguageOfTheDefaultMail) {
    sim::SimulatedMail mail(fake, sim::MailScenario::defaultMail().language("fr"));
    const auto recording = record(mail.pid());
    ASSERT_TRUE(recording);
    // The expected menus are read through the test support class, so record is compared with a
    // second reading of the same Mail.
    const auto expectedMenus = testing::MailMenuReading(fake, mail.pid()).tree();
    ASSERT_TRUE(expectedMenus);
    EXPECT_EQ(recording->tree.menus, expectedMenus->menus);
    EXPECT_EQ(recording->tree.source, "live");
    EXPECT_EQ(recording->tree.note, std::nullopt);
    EXPECT_EQ(recording->tree.macOS, "15.4 (24E263)");
    EXPECT_EQ(recording->tree.mailVersion, "16.1 (3826.500.2)");
    EXPECT_EQ(recording->tree.language, "fr");
    EXPECT_EQ(recording->tables.source, "bundle");
    // Unlike tables that come straight from the loader, those in a recording carry the system
    // version, the same as the tree.
    EXPECT_EQ(recording->tables.macOS, "15.4 (24E263)");
    EXPECT_EQ(recording->tables.mailVersion, "16.1 (3826.500.2)");
    // Every table with wanted keys was written to disk, so none may be missing.
    EXPECT_EQ(recording->tables.tables.size(), MailStringKey::all().size());
    ASSERT_TRUE(recording->calibration.strings());
    EXPECT_EQ(recording->calibration.strings()->language, "fr");
}

TEST_F(Recorder, KeepsRecordingWhenTheLanguageCannotBeTold) {
    sim::SimulatedMail mail(
        fake, sim::MailScenario::defaultMail().withoutIdentifier("Mail.menuBar.messageMenu.archive"));
    // Nothing exists below this bundle path. That costs the Mail version and MainMenu, which lie
    // inside the bundle, but not Email, which is read from a framework folder.
    const auto recording = record(mail.pid(), "/Elsewhere/Mail.app");
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->calibration, MailLanguageCalibration::unknown("Archive item not found"));
    EXPECT_EQ(recording->tree.language, std::nullopt);
    EXPECT_EQ(recording->tree.mailVersion, "?") << "no bundle there";
    EXPECT_FALSE(recording->tables.tables.contains("MainMenu"))
        << "the bundle's own tables come from the bundle";
    EXPECT_TRUE(recording->tables.tables.contains("Email"));
}

// A Mail that never replies and one that has no menu bar end alike, in nullopt.
TEST_F(Recorder, AMenuBarThatCannotBeReadGivesNoRecording) {
    sim::SimulatedMail hung(fake, sim::MailScenario::defaultMail().pid(501));
    // The latency belongs to process 501 alone, so the second Mail, 502, replies at once and fails
    // for its missing menu bar only.
    fake.setLatency(hung.pid(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(record(hung.pid()), std::nullopt);
    sim::SimulatedMail withoutMenuBar(fake, sim::MailScenario::defaultMail().pid(502).noMenuBar());
    EXPECT_EQ(record(withoutMenuBar.pid()), std::nullopt);
}

} // namespace
} // namespace kestrova
