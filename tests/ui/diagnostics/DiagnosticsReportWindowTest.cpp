/*
 * Drives the real report window with synthetic keys and clicks and checks what reaches the screen,
 * the disk, the alerts and the process runner. Each test builds a ReportWindowRig, has shown() put
 * a report up through the controller, acts on the window it returns and then reads what the rig's
 * fakes recorded. A save panel waits until the test calls answer() on it. The fixed creation time
 * and the UTC zone keep file names and report text the same on every machine.
 */
#include "ui/diagnostics/DiagnosticsReportWindow.hpp"

#include "app/diagnostics/DiagnosticsReportController.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/files/FileIO.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "support/app/FakeReportWindow.hpp"
#include "support/app/RecordingAlerts.hpp"
#include "support/platform/FakeInlineQueue.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// ICU hands over ownership of the zone, so the unique_ptr frees it. The controller gets this
// function itself and can ask for a zone of its own; the first test calls it for the text it
// expects.
std::unique_ptr<icu::TimeZone> utc() {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone("UTC"));
}

/// A report long enough to scroll, with a structure dump that looks like markup.
DiagnosticsReport longReport() {
    DiagnosticsReport report;
    // Seconds since 1970 for 2026-01-05 14:03:00 UTC. The "Created:" line and the "2026-01-05
    // 1403" in the expected file names follow from it, so they change together.
    report.created = 1767621780;
    report.kestrovaVersion = "1.4";
    report.macOSVersion = "Debian 12";
    for (int line = 0; line < 400; ++line) {
        report.structureDump += "<b>AXRow</b> Mail.messageList row " + std::to_string(line) + "\n";
    }
    return report;
}

/// The report controller over real report windows, with fake save panels, the real xdg-email
/// service over a fake runner, and an e-mail folder whose path holds blanks.
struct ReportWindowRig {
    ReportWindowRig() {
        // searchPath names this bin folder, so the e-mail service finds the command here and not
        // one installed on the machine. A test that removes the file gets the alert instead of a
        // run.
        folder.write("bin/xdg-email", "#!/bin/sh\n");
        std::filesystem::permissions(folder.path() / "bin/xdg-email", std::filesystem::perms::owner_all);
        controller = DiagnosticsReportController::make({
            .makeView =
                [this] {
                    // Both callbacks keep the rig's address, so the rig must stay where it was
                    // built for as long as the controller can make windows.
                    return DiagnosticsReportWindow::makeView(
                        [this] { ++terminations; },
                        [this](QWidget&) {
                            auto panel = std::make_unique<fixtures::FakeSavePanel>();
                            // Ownership goes to the caller with the return; the rig keeps a plain
                            // pointer, good only while that panel lives.
                            panels.push_back(panel.get());
                            return panel;
                        });
                },
            .alerts = alerts,
            .email = std::make_shared<platform::XdgEmailService>(runner, searchPath, queue, queue),
            .emailFolder = folder.path() / "run user" / "Kestrova Diagnostics",
            .supportAddress = "help@example.org",
            .timeZone = utc,
        });
    }

    /// The report window on screen, if any.
    DiagnosticsReportWindow* window() {
        // Looks through Qt's top-level widgets, which include hidden ones, hence the visibility
        // check. A null result is how the tests tell that the window has closed.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* report = dynamic_cast<DiagnosticsReportWindow*>(widget);
                report && report->isVisible()) {
                return report;
            }
        }
        return nullptr;
    }
    // Goes through the controller as the program does, then finds the window on screen and waits
    // until it is exposed, so that the keys and clicks that follow have a shown window to land on.
    DiagnosticsReportWindow& shown(const DiagnosticsReport& report) {
        controller->show(report);
        DiagnosticsReportWindow* made = window();
        EXPECT_NE(made, nullptr);
        uitest::showWindow(*made);
        return *made;
    }

    // Members are built in this order and some use earlier ones: searchPath needs folder, runner
    // needs clock, alerts needs journal. The controller comes last, so it is the first to be
    // destroyed, while all that its callbacks touch still exists.
    TemporaryFolder folder;
    std::vector<std::filesystem::path> searchPath{folder.path() / "bin"};
    platform::SystemClock clock;
    std::shared_ptr<sim::FakeProcessRunner> runner = std::make_shared<sim::FakeProcessRunner>(clock);
    std::shared_ptr<platform::FakeInlineQueue> queue = std::make_shared<platform::FakeInlineQueue>();
    fixtures::Journal journal;
    std::shared_ptr<fixtures::RecordingAlerts> alerts = std::make_shared<fixtures::RecordingAlerts>(journal);
    std::vector<fixtures::FakeSavePanel*> panels;
    // Counts calls of the first callback given to makeView; closing with Escape must leave it at
    // 0.
    int terminations = 0;
    std::shared_ptr<DiagnosticsReportController> controller;
};

TEST(DiagnosticsReportWindow, ATypedNoteShowsAtOnceAndTheReportStaysWhereItWasScrolled) {
    ReportWindowRig rig;
    DiagnosticsReportWindow& window = rig.shown(longReport());
    EXPECT_EQ(window.windowTitle(), "Diagnostics Report");
    EXPECT_EQ(window.size(), QSize(680, 620));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window.report().isReadOnly());
    // Asked of the glyphs rather than the font's flag, which some monospaced fonts leave unset.
    const QFontMetrics metrics(window.report().font());
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')))
        << "the report's letters are all one width";
    EXPECT_THAT(window.report().toPlainText().toStdString(),
                HasSubstr("<b>AXRow</b> Mail.messageList row 7\n"))
        << "markup in the report shows literally";

    // Scrolled to the middle, a jump to either end would show. The assertion below makes sure that
    // the report scrolls at all, since otherwise the last comparison would be 0 with 0.
    QScrollBar* bar = window.report().verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    window.note().setFocus();
    QTest::keyClicks(&window.note(), "Archive hung");
    // Return in the note adds a line, while Return in the report sends the e-mail, so the focus
    // decides what the key does.
    QTest::keyClick(&window.note(), Qt::Key_Return);
    QTest::keyClicks(&window.note(), "twice");

    // The expected text comes from the same report with the note filled in, so the whole text is
    // compared, not just the note's section.
    DiagnosticsReport noted = longReport();
    noted.note = "Archive hung\ntwice";
    EXPECT_EQ(window.report().toPlainText().toStdString(), noted.text(*utc()))
        << "Return in the note starts a line";
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_TRUE(window.isVisible());
    uitest::saveScreenshot(window, "report");
}

TEST(DiagnosticsReportWindow, SavingWritesTheReportAndClosesUnlessTheWriteFails) {
    ReportWindowRig rig;
    DiagnosticsReportWindow& window = rig.shown(longReport());
    QTest::keyClicks(&window.note(), "Moved the wrong message");
    // Read before saving, because a save that works closes the window.
    const std::string shown = window.report().toPlainText().toStdString();

    QTest::mouseClick(&window.saveButton(), Qt::LeftButton);
    ASSERT_EQ(rig.panels.size(), 1U);
    EXPECT_EQ(rig.panels[0]->proposedName, "Kestrova Diagnostics 2026-01-05 1403.txt");
    // "no folder" was never created, so the write fails: one notice appears and the window stays
    // open for another try.
    rig.panels[0]->answer(rig.folder.path() / "no folder" / "report.txt");
    ASSERT_EQ(rig.alerts->notices.size(), 1U);
    EXPECT_TRUE(window.isVisible());

    const std::filesystem::path saved = rig.folder.path() / "report.txt";
    QTest::mouseClick(&window.saveButton(), Qt::LeftButton);
    // This answers the first panel again, so the test counts on the window keeping its panel from
    // one save to the next.
    rig.panels[0]->answer(saved);
    EXPECT_EQ(platform::FileIO::readWhole(saved), shown);
    EXPECT_THAT(shown, StartsWith("Kestrova Diagnostics Report\nCreated: 2026-01-05T14:03:00Z\n\n"
                                  "== What went wrong? ==\nMoved the wrong message\n\n== Versions =="));
    EXPECT_EQ(rig.window(), nullptr);
}

TEST(DiagnosticsReportWindow, ReturnOutsideTheNoteHandsTheFileToXdgEmailAsOneArgumentEach) {
    ReportWindowRig rig;
    DiagnosticsReportWindow& window = rig.shown(longReport());
    window.report().setFocus();
    QTest::keyClick(&window.report(), Qt::Key_Return);

    // The path has blanks in two folder names and in the file name. The run must carry it as a
    // single argument; split at the blanks it would not equal the expected list.
    const std::filesystem::path file =
        rig.folder.path() / "run user" / "Kestrova Diagnostics" / "Kestrova Diagnostics 2026-01-05 1403.txt";
    ASSERT_EQ(rig.runner->runs().size(), 1U);
    EXPECT_EQ(rig.runner->runs()[0], (sim::FakeProcessRun{(rig.folder.path() / "bin/xdg-email").string(),
                                                          {"--subject", "Kestrova Diagnostics Report",
                                                           "--attach", file.string(), "help@example.org"}}));
    EXPECT_TRUE(rig.alerts->notices.empty());
    EXPECT_EQ(rig.window(), nullptr);
}

TEST(DiagnosticsReportWindow, WithoutXdgEmailTheAlertNamesTheAddressAndTheFileAndWindowStay) {
    ReportWindowRig rig;
    std::filesystem::remove(rig.folder.path() / "bin/xdg-email");
    DiagnosticsReportWindow& window = rig.shown(longReport());
    QTest::mouseClick(&window.emailButton(), Qt::LeftButton);

    ASSERT_EQ(rig.alerts->notices.size(), 1U);
    EXPECT_EQ(rig.alerts->notices[0],
              (Alerts::Notice{"Couldn't open a new email",
                              "Save the report, then attach it to an email to help@example.org."}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(rig.runner->runs().empty());
    // The report is on disk even though no command was run, so the user still has a file to
    // attach.
    EXPECT_TRUE(std::filesystem::exists(rig.folder.path() / "run user" / "Kestrova Diagnostics" /
                                        "Kestrova Diagnostics 2026-01-05 1403.txt"));
}

TEST(DiagnosticsReportWindow, EscapeCancelsAndASecondReportReplacesTheFirstWindow) {
    ReportWindowRig rig;
    // A QPointer turns null when its window is deleted, so the check below accepts a first window
    // that is gone as well as one that is only hidden.
    QPointer<DiagnosticsReportWindow> first = &rig.shown(longReport());
    QTest::keyClicks(&first->note(), "first");
    DiagnosticsReportWindow& second = rig.shown(longReport());
    EXPECT_NE(first, &second);
    EXPECT_TRUE(first == nullptr || !first->isVisible());
    EXPECT_EQ(second.note().toPlainText(), "");

    QTest::keyClick(&second.note(), Qt::Key_Escape);
    EXPECT_EQ(rig.window(), nullptr);
    EXPECT_EQ(rig.terminations, 0);
}

} // namespace
} // namespace kestrova::ui
