// The program as DesktopProgram makes it, every member real: sync over its cloud folder, the
// diagnostics facts of this machine and the simulated Mail, and the updater's switch kept in the
// settings.

#include "app/settings/SettingsPaneID.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "app/updates/UpdateController.hpp"
#include "engine/mail/MailMenuRecorder.hpp"
#include "sim/mail/MailBundle.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/diagnostics/DiagnosticsReportWindow.hpp"
#include "ui/settings/DiagnosticsPane.hpp"
#include "ui/settings/KestrovaPane.hpp"
#include "ui/settings/SettingsWindow.hpp"
#include "ui/settings/SnippetsPane.hpp"
#include "ui/settings/UpdatesPane.hpp"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace kestrova::uitest {
namespace {

using Pane = SettingsPaneID;

/// Generous: the tests run on loaded machines.
constexpr int deadline = 60'000;

// Every folder the program gets lies under `home`, a member of the fixture, while the tests hold
// the program in a local. The program is therefore destroyed first, and its folders are still
// there while it shuts down.
struct DesktopComposition : ::testing::Test {
    TemporaryFolder home;

    // A second call in the same test gets the same four folders, so the new program finds the
    // settings the earlier one left there. TheUpdatesSwitchSurvivesARestart rests on this.
    std::unique_ptr<ui::DesktopProgram> start() {
        auto program = std::make_unique<ui::DesktopProgram>(ui::DesktopProgram::Options{
            .settingsFolder = home.path() / "settings",
            .logFolder = home.path() / "state",
            .runtimeFolder = home.path() / "runtime",
            .cloudFolder = home.path() / "cloud",
            .bundle = {.identifier = "org.tallowmere.Kestrova", .version = "1.4", .build = "140"}});
        EXPECT_TRUE(program->launch());
        return program;
    }
    /// Shows the Settings window on `pane` and gives the pane's widget.
    template <typename PaneWidget> static PaneWidget& show(ui::DesktopProgram& program, Pane pane) {
        program.delegate().settingsWindow()->show(pane);
        ui::SettingsWindow* window = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The windows are listed anew at each look, because the Settings window or its
                // pane may not exist yet at the first one. Returning from inside the loop leaves
                // `window` on the match; going on would overwrite it with the cast of the next
                // widget.
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    window = dynamic_cast<ui::SettingsWindow*>(widget);
                    if (window != nullptr && window->isVisible() && window->pane(pane) != nullptr) {
                        return true;
                    }
                }
                return false;
            },
            deadline));
        // The cast is to a reference, so a `PaneWidget` that does not belong to `pane` throws
        // std::bad_cast instead of giving a null pointer.
        return dynamic_cast<PaneWidget&>(*window->pane(pane));
    }
    static void waitUntilReady(ui::DesktopProgram& program) {
        program.window().show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return program.engine().isTapInstalled() && program.engine().selfCheckReport(); },
            deadline));
    }
    // Reads the whole log again at each call, so it can be polled. An empty log gives no lines,
    // and a newline at the end adds no empty one: "a\nb\n" gives two.
    static std::vector<std::string> logLines(ui::DesktopProgram& program) {
        std::vector<std::string> lines;
        std::istringstream text(program.log().contents());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(DesktopComposition, AReportFromTheDiagnosticsPaneNamesThisSystemAndTheSimulatedMail) {
    const auto program = start();
    // Automation is refused before the window is shown and the self check awaited; the report made
    // at the end has to say "denied".
    program->simulated().scripts.setAutomation(platform::AutomationStatus::denied);
    waitUntilReady(*program);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !logLines(*program).empty(); }, deadline));
    const std::string session = logLines(*program).front();
    // The simulated system's version, which the engine works with, is not this machine's.
    EXPECT_EQ(session.find("24E263"), std::string::npos) << session;
    // The raw string needs the delimiter `json`: the text itself contains `)"` after the build
    // number, which would end a plain R"( string there.
    EXPECT_NE(session.find(R"json("mail":"16.0 (3826.400.131)")json"), std::string::npos) << session;
    // The version "1.4" and the build "140" that start() passes in the bundle come out joined as
    // "1.4 (140)".
    EXPECT_NE(session.find(R"json("kestrova":"1.4 (140)")json"), std::string::npos) << session;

    show<ui::DiagnosticsPane>(*program, Pane::diagnostics).createReport().click();
    ui::DiagnosticsReportWindow* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                window = dynamic_cast<ui::DiagnosticsReportWindow*>(widget);
                if (window != nullptr && window->isVisible()) {
                    return true;
                }
            }
            return false;
        },
        deadline));
    const std::string report = window->report().toPlainText().toStdString();
    const platform::LinuxSystemFacts machine(std::nullopt);
    // The expected line is worked out on the machine that runs the test, so no system version is
    // written down here. The newlines at both ends make it match a whole line of the report and
    // not a part of one.
    const std::string systemLine = "\nLinux: " + MailMenuRecorder::macOSVersion(machine) + "\n";
    EXPECT_NE(report.find(systemLine), std::string::npos) << systemLine << report;
    EXPECT_NE(report.find("\nMail: Simulated Mail 16.0 (3826.400.131)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Automation (Mail): denied"), std::string::npos) << report;
    window->hide();
}

TEST_F(DesktopComposition, AnUpdatedMailWritesANewSessionLineAtItsNextCheck) {
    const auto program = start();
    waitUntilReady(*program);
    // Exactly one line has to be there before the update, so that the second can come only from
    // what follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines(*program).size() == 1; }, deadline));

    sim::SimulatedMail& mail = program->simulated().mail;
    // The new version is written before Mail quits and starts again, so the launch below already
    // finds it. A result of nullopt means that the writing succeeded.
    ASSERT_EQ(sim::MailBundle::writeInfo(program->simulated().mailRoot->path(),
                                         {.shortVersion = "16.1", .build = "3826.500.7"}),
              std::nullopt);
    program->simulated().life.quit();
    // The pid is one higher than before, so the relaunched Mail is a different process from the
    // one that quit.
    program->simulated().life.launch(mail.pid() + 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines(*program).size() == 2; }, deadline));
    EXPECT_NE(logLines(*program).back().find(R"json("mail":"16.1 (3826.500.7)")json"), std::string::npos)
        << logLines(*program).back();
}

TEST_F(DesktopComposition, TheUpdatesSwitchSurvivesARestart) {
    {
        // The inner scope destroys the first program before the second starts on the same folders.
        // With both alive, show() could also come upon the first one's Settings window.
        const auto program = start();
        ui::UpdatesPane& pane = show<ui::UpdatesPane>(*program, Pane::updates);
        // The click toggles, so the switch has to be off at first for the click to turn it on.
        ASSERT_FALSE(pane.automatic().isOn());
        pane.automatic().click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.automatic().isOn(); }, deadline));
        program->delegate().settingsWindow()->show(std::nullopt);
    }
    const auto restarted = start();
    // Checked in the controller and in the pane: the stored value has to be loaded as well as
    // shown.
    EXPECT_TRUE(restarted->delegate().updates()->automaticallyDownloadsUpdates());
    EXPECT_TRUE(show<ui::UpdatesPane>(*restarted, Pane::updates).automatic().isOn());
}

TEST_F(DesktopComposition, TheUpdatesPaneSaysThatThisVersionNeverChecks) {
    const auto program = start();
    ui::UpdatesPane& pane = show<ui::UpdatesPane>(*program, Pane::updates);
    EXPECT_EQ(pane.automaticRow().secondLine().text().toStdString(), UpdatesPaneTexts::neverChecksNote);
}

TEST_F(DesktopComposition, TheGeneralPaneTurnsSyncOnAndTheSnippetsNoteFollowsTheCloudsBudget) {
    const auto program = start();
    // This reference is used to the end of the test, across two changes of pane, so it relies on
    // the Settings window keeping a pane it has made.
    ui::SnippetsPane& snippets = show<ui::SnippetsPane>(*program, Pane::snippets);
    AppSnippetStore& store = *program->delegate().snippets();
    ASSERT_EQ(store.setBody(store.add().id, "Thank you for writing."), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snippets.noteLine().isVisible(); }, deadline));
    EXPECT_EQ(snippets.noteLine().text(), "Snippets stay on this Mac.");

    ui::KestrovaPane& general = show<ui::KestrovaPane>(*program, Pane::kestrova);
    ASSERT_TRUE(general.sync().isVisible()) << "the cloud folder can be made, so sync is available";
    EXPECT_FALSE(general.sync().line().isVisible());
    general.sync().toggle().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return general.sync().line().isVisible(); }, deadline));
    EXPECT_EQ(general.sync().line().text(), "Last synced just now.");
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "cloud"));

    // The pane has to be in front again before the next check: a widget on a hidden pane counts as
    // not visible in Qt, and the note would seem gone whatever sync did.
    show<ui::SnippetsPane>(*program, Pane::snippets);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !snippets.noteLine().isVisible(); }, deadline));
    // Bodies of 20 KB each, more than the cloud's 800 KB hold.
    const std::string body(20'000, 'x');
    // 42 bodies of 20,000 bytes make 840,000, which is over 800 KB whether a KB is counted as
    // 1,000 bytes (800,000) or as 1,024 (819,200).
    for (int index = 0; index < 42; ++index) {
        ASSERT_EQ(store.setBody(store.add().id, body), std::nullopt);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return snippets.noteLine().isVisible(); }, deadline));
    const std::string note = snippets.noteLine().text().toStdString();
    // The figures in the middle of the note are left out of the comparison; only its start and its
    // end are fixed.
    EXPECT_TRUE(note.starts_with("Snippets use ") && note.ends_with(" stay on this Mac.")) << note;
}

} // namespace
} // namespace kestrova::uitest
