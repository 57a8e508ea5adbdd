/*
 * Follows a diagnostics report from being shown to being saved, e-mailed or cancelled.
 * ReportWindowRig gives the controller fake windows, alerts and e-mail; show() makes a window, the
 * tests press its buttons through actions, and the outcome is read from the window's state, the
 * alerts and real files in a temporary folder. Saving and e-mailing close the window only on
 * success, so after a failure the report is still there for another try.
 */
#include "app/diagnostics/DiagnosticsReportController.hpp"

#include "platform/files/FileIO.hpp"
#include "support/app/FakeReportWindow.hpp"
#include "support/app/RecordingAlerts.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kestrova {
namespace {

using ::testing::HasSubstr;

// Seconds since 1970 in UTC: 2026 starts at 1767225600, and the remaining 396180 are 4 days, 14
// hours and 3 minutes, which gives the "2026-01-05 1403" in the expected file names.
constexpr double fifthOfJanuary2026At1403 = 1767621780;

// ICU leaves a created zone to its caller to delete, hence the unique_ptr. A fixed zone keeps the
// expected times the same on every machine.
std::unique_ptr<icu::TimeZone> utc() {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone("UTC"));
}

DiagnosticsReport report(std::string version = "1.4") {
    DiagnosticsReport made;
    made.created = fifthOfJanuary2026At1403;
    made.kestrovaVersion = std::move(version);
    made.macOSVersion = "Debian 12";
    return made;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Keeps the permission bits and drops the file type, so the result compares directly with 0700
    // or 0600.
    return status.st_mode & 07777;
}

/// The controller over fake windows, alerts and e-mail service, with the e-mail folder in a
/// test folder.
struct ReportWindowRig {
    ReportWindowRig() {
        controller = DiagnosticsReportController::make({
            .makeView =
                [this] {
                    // The state is shared between this list and the view, so a test can still look
                    // at a window after the controller has replaced it.
                    windows.push_back(std::make_shared<fixtures::FakeReportWindowState>());
                    return std::make_unique<fixtures::FakeReportWindow>(windows.back());
                },
            .alerts = alerts,
            .email = email,
            .emailFolder = emailFolder,
            .supportAddress = "help@example.org",
            .timeZone = utc,
        });
    }

    // This is the newest window, so show() must have run at least once.
    fixtures::FakeReportWindowState& window() { return *windows.back(); }
    std::string shownText() { return window().noteBlock + window().facts; }

    TemporaryFolder folder;
    // Built from folder, which therefore has to be declared before it. Nothing makes "run"
    // beforehand, so e-mailing has to create both levels.
    std::filesystem::path emailFolder = folder.path() / "run" / "Kestrova Diagnostics";
    fixtures::Journal journal;
    std::shared_ptr<fixtures::RecordingAlerts> alerts = std::make_shared<fixtures::RecordingAlerts>(journal);
    std::shared_ptr<fixtures::FakeComposeEmail> email = std::make_shared<fixtures::FakeComposeEmail>();
    std::vector<std::shared_ptr<fixtures::FakeReportWindowState>> windows;
    std::shared_ptr<DiagnosticsReportController> controller;
};

TEST(DiagnosticsReportController, ANoteReplacesOnlyTheNoteBlockAndASecondReportReplacesTheWindow) {
    ReportWindowRig rig;
    rig.controller->show(report());
    EXPECT_TRUE(rig.window().presented);
    EXPECT_EQ(rig.shownText(), report().text(*utc()));

    // The leading spaces are dropped in the shown block, as the expected text below has none.
    rig.window().actions.noteChanged("  Archive did nothing\n");
    DiagnosticsReport noted = report();
    noted.note = "  Archive did nothing\n";
    EXPECT_EQ(rig.window().noteBlock, noted.noteText(*utc()));
    EXPECT_THAT(rig.window().noteBlock, HasSubstr("== What went wrong? ==\nArchive did nothing\n"));
    EXPECT_EQ(rig.window().facts, report().factsText()) << "the facts are not made again";

    rig.controller->show(report("1.5"));
    ASSERT_EQ(rig.windows.size(), 2U);
    EXPECT_TRUE(rig.windows[0]->closed);
    EXPECT_FALSE(rig.window().closed);
    EXPECT_EQ(rig.controller->report()->note, "") << "a fresh window starts without a note";

    rig.windows[0]->actions.cancel();
    EXPECT_FALSE(rig.window().closed) << "the replaced window's buttons reach nothing";
    rig.window().actions.cancel();
    EXPECT_TRUE(rig.window().closed);
}

TEST(DiagnosticsReportController, SavingWritesTheShownTextAndClosesOnlyOnSuccess) {
    ReportWindowRig rig;
    rig.controller->show(report());
    rig.window().actions.noteChanged("It hung");

    rig.window().actions.save();
    EXPECT_EQ(rig.window().savePanel.proposedName, "Kestrova Diagnostics 2026-01-05 1403.txt");
    rig.window().savePanel.answer(std::nullopt);
    EXPECT_FALSE(rig.window().closed) << "a cancelled panel changes nothing";
    EXPECT_TRUE(rig.alerts->notices.empty());

    rig.window().actions.save();
    // The folder "missing" does not exist, so the write fails. The alert gives only the file's
    // name, not its path.
    rig.window().savePanel.answer(rig.folder.path() / "missing" / "report.txt");
    ASSERT_EQ(rig.alerts->notices.size(), 1U);
    EXPECT_EQ(rig.alerts->notices[0].messageText, "The report couldn’t be saved as “report.txt”.");
    EXPECT_FALSE(rig.window().closed);

    const std::filesystem::path saved = rig.folder.path() / "report.txt";
    rig.window().actions.save();
    rig.window().savePanel.answer(saved);
    EXPECT_EQ(platform::FileIO::readWhole(saved), rig.shownText());
    EXPECT_THAT(rig.shownText(), HasSubstr("== What went wrong? ==\nIt hung\n"));
    EXPECT_TRUE(rig.window().closed);
}

TEST(DiagnosticsReportController, EmailingWritesAPrivateFileAndKeepsTheWindowWhenNoMailProgramTakesIt) {
    ReportWindowRig rig;
    rig.controller->show(report());
    rig.email->handsOver = false;
    rig.window().actions.email();

    const std::filesystem::path file = rig.emailFolder / "Kestrova Diagnostics 2026-01-05 1403.txt";
    ASSERT_EQ(rig.email->composed.size(), 1U);
    EXPECT_EQ(rig.email->composed[0], (platform::ComposeEmailService::Email{
                                          "help@example.org", "Kestrova Diagnostics Report", file}));
    ASSERT_EQ(rig.alerts->notices.size(), 1U);
    EXPECT_EQ(rig.alerts->notices[0],
              (Alerts::Notice{"Couldn't open a new email",
                              "Save the report, then attach it to an email to help@example.org."}));
    EXPECT_FALSE(rig.window().closed);
    EXPECT_EQ(platform::FileIO::readWhole(file), rig.shownText()) << "the file stays";
    EXPECT_EQ(modeOf(rig.emailFolder), 0700U);
    EXPECT_EQ(modeOf(file), 0600U);

    // The second try meets the file left by the first under the same name, since the name comes
    // from the report's creation time.
    rig.email->handsOver = true;
    rig.window().actions.email();
    EXPECT_TRUE(rig.window().closed);
    EXPECT_EQ(rig.alerts->notices.size(), 1U);
}

TEST(DiagnosticsReportController, AFolderThatCannotBeMadeStopsTheEmailWithItsError) {
    ReportWindowRig rig;
    // A plain file where the parent folder belongs makes creating the e-mail folder fail, and that
    // must end the attempt before an e-mail is composed.
    rig.folder.write("run", "a file where the folder's parent should be");
    rig.controller->show(report());
    rig.window().actions.email();

    EXPECT_TRUE(rig.email->composed.empty());
    ASSERT_EQ(rig.alerts->notices.size(), 1U);
    EXPECT_EQ(rig.alerts->notices[0].messageText, "The folder for the email’s attachment couldn’t be made.");
    EXPECT_FALSE(rig.window().closed);
}

} // namespace
} // namespace kestrova
