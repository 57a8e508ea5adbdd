/*
 * Works the Updates and Diagnostics panes as a person does and checks what reaches the updater,
 * the log file and the alerts. The updater is a recording fake or left out altogether, while the
 * command log is a real one in a temporary folder, so its tests look at the file on disk as well
 * as at the buttons. When a fake is changed directly, the pane shows it only after a refresh and
 * settle(), or once the simulated scheduler has run.
 */
#include "support/app/RecordingUpdates.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/settings/DiagnosticsPane.hpp"
#include "ui/settings/SettingsWindowRig.hpp"
#include "ui/settings/UpdatesPane.hpp"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace kestrova::ui {
namespace {

using Pane = SettingsPaneID;

// Throws std::bad_cast if the widget is not a QLabel, so a changed row fails the test instead of
// giving an empty text.
std::string textOf(const QWidget* label) {
    return dynamic_cast<const QLabel&>(*label).text().toStdString();
}

TEST(UpdatesPaneTest, WithoutAnUpdaterTheSwitchesStayOffAndNoCheckCanStart) {
    SettingsWindowRig rig({.makers = SettingsWindowRig::programPanes});
    UpdatesPane& pane = rig.show<UpdatesPane>(Pane::updates);

    // With no updater to write to, a click has nothing to change, so the switches must still be
    // off after the redraw.
    QTest::mouseClick(&pane.beta(), Qt::LeftButton);
    QTest::mouseClick(&pane.automatic(), Qt::LeftButton);
    rig.settle();

    EXPECT_FALSE(pane.beta().isOn());
    EXPECT_FALSE(pane.automatic().isOn());
    EXPECT_FALSE(pane.check().isEnabled());
    EXPECT_EQ(pane.versionRow().titleLabel().text(), "Kestrova 1.4");
}

TEST(UpdatesPaneTest, TheSwitchesWriteTheUpdaterAndTheCheckFollowsTheUpdater) {
    auto updates = std::make_shared<fixtures::RecordingUpdates>();
    SettingsWindowRig rig({.makers = SettingsWindowRig::programPanes, .updates = updates});
    UpdatesPane& pane = rig.show<UpdatesPane>(Pane::updates);
    uitest::saveScreenshot(rig.window(), "updates");

    QTest::mouseClick(&pane.beta(), Qt::LeftButton);
    QTest::mouseClick(&pane.automatic(), Qt::LeftButton);
    rig.settle();
    EXPECT_TRUE(updates->beta);
    EXPECT_TRUE(updates->downloadsAutomatically);
    EXPECT_TRUE(pane.beta().isOn());
    EXPECT_TRUE(pane.automatic().isOn());

    // A second click on the same switch, so the way back to off is covered too.
    QTest::mouseClick(&pane.beta(), Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(updates->beta);
    EXPECT_FALSE(pane.beta().isOn());

    // The fake updater is changed behind the pane's back, so a refresh has to be asked for and
    // then run.
    updates->canCheck = false;
    rig.controller->refreshSoon();
    rig.settle();
    EXPECT_FALSE(pane.check().isEnabled());
    updates->canCheck = true;
    rig.controller->refreshSoon();
    rig.settle();
    // Qt ignores click() on a disabled button, so a count of 1 also proves that the button was
    // enabled again.
    pane.check().click();
    EXPECT_EQ(updates->checks, 1);
}

/// The Diagnostics pane over a real Command Log in a folder of its own.
struct DiagnosticsRig {
    // Brings the writer in line with the stored setting, as the two are made apart from each other
    // here.
    DiagnosticsRig() {
        rig.settings.models->log->setEnabled(rig.models().settings->settings().commandLogEnabled);
    }
    std::shared_ptr<CommandLogWriter> makeLog() {
        // The clock points at the member `scheduler` without owning it, so the writer must not
        // outlive this rig.
        return std::make_shared<CommandLogWriter>(
            folder.path(), scheduler,
            std::shared_ptr<const platform::Clock>(std::shared_ptr<void>(), &scheduler), systemLog);
    }
    // Appends one line for an archive command and reads the log back before returning, as the
    // tests then go straight on to the file and the buttons.
    void writeCommand() {
        log->append(CommandLogEntry::commandLine(Command::archive, CommandContext::messageList, 1'750'000'000,
                                                 std::nullopt, CommandSuccess{}));
        log->contents();
    }
    DiagnosticsPane& show() { return rig.show<DiagnosticsPane>(Pane::diagnostics); }
    void redraw() {
        rig.controller->refreshSoon();
        rig.settle();
    }

    // The order of the members matters. The log is made from the folder, the scheduler and the
    // system log, and the window rig from the log. Destruction runs the other way, so the window
    // and the log are gone before the folder and the clock they use.
    TemporaryFolder folder;
    sim::SimScheduler scheduler;
    std::shared_ptr<platform::CapturingSystemLog> systemLog =
        std::make_shared<platform::CapturingSystemLog>();
    std::shared_ptr<CommandLogWriter> log = makeLog();
    SettingsWindowRig rig{{.makers = SettingsWindowRig::programPanes, .log = log}};
};

TEST(DiagnosticsPaneTest, DeletingTheLogDisablesItsButtonsUntilTheNextCommandWritesOne) {
    DiagnosticsRig diagnostics;
    diagnostics.writeCommand();
    DiagnosticsPane& pane = diagnostics.show();
    EXPECT_TRUE(pane.showInFinder().isEnabled());
    EXPECT_TRUE(pane.deleteLog().isEnabled());
    uitest::saveScreenshot(diagnostics.rig.window(), "diagnostics");

    // A first click only opens the question; the file is deleted by the destructive button in it.
    pane.deleteLog().click();
    EXPECT_TRUE(pane.deleteConfirmation().isVisible());
    EXPECT_EQ(pane.deleteConfirmation().informativeText().toStdString(),
              "The log starts again with the next Command while it’s on.");
    pane.deleteConfirmation().destructiveButton()->click();
    diagnostics.rig.settle();
    EXPECT_FALSE(std::filesystem::exists(diagnostics.log->fileURL()));
    EXPECT_FALSE(pane.showInFinder().isEnabled());
    EXPECT_FALSE(pane.deleteLog().isEnabled());

    // The log stays on after a deletion, so the next command starts a new file and the buttons
    // have something to act on again.
    diagnostics.writeCommand();
    diagnostics.redraw();
    EXPECT_TRUE(pane.deleteLog().isEnabled());
    pane.showInFinder().click();
    // What is revealed is the folder that holds the log, not the file in it.
    EXPECT_EQ(diagnostics.rig.revealed, std::vector<std::filesystem::path>{diagnostics.folder.path()});
}

TEST(DiagnosticsPaneTest, ALogFileWrittenWhileThePaneShowsEnablesItsButtons) {
    DiagnosticsRig diagnostics;
    DiagnosticsPane& pane = diagnostics.show();
    ASSERT_FALSE(pane.deleteLog().isEnabled());
    diagnostics.writeCommand();
    // No refresh is asked for: the pane has to notice the new file by itself. The wait keeps the
    // event loop running and ends as soon as both buttons are enabled.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pane.showInFinder().isEnabled() && pane.deleteLog().isEnabled(); }));
}

TEST(DiagnosticsPaneTest, WithLoggingOffTheQuestionSaysNothingNewIsWrittenAndCancellingKeepsTheFile) {
    DiagnosticsRig diagnostics;
    diagnostics.writeCommand();
    DiagnosticsPane& pane = diagnostics.show();
    // Turning logging off leaves the existing file alone, so there is still something to delete
    // and the question can be asked.
    QTest::mouseClick(&pane.commandLog(), Qt::LeftButton);
    diagnostics.rig.settle();
    EXPECT_FALSE(diagnostics.rig.models().settings->settings().commandLogEnabled);
    EXPECT_FALSE(pane.commandLog().isOn());

    pane.deleteLog().click();
    EXPECT_EQ(pane.deleteConfirmation().informativeText().toStdString(),
              "The log is off, so nothing new is written.");
    // Rejecting is the cancel path, after which the file must still be there.
    pane.deleteConfirmation().reject();
    EXPECT_TRUE(std::filesystem::exists(diagnostics.log->fileURL()));

    pane.createReport().click();
    EXPECT_EQ(diagnostics.rig.settings.journal.take().back(), "createDiagnosticsReport");
}

TEST(DiagnosticsPaneTest, ADeletionTheSystemRefusesIsToldOnceTheQuestionHasClosedAndTheLogStays) {
    DiagnosticsRig diagnostics;
    // A folder in the log's place, with something in it, cannot be removed as a file can.
    diagnostics.folder.write(diagnostics.log->fileURL().filename() / "kept", "x");
    DiagnosticsPane& pane = diagnostics.show();
    // Gets one entry for each alert, saying whether the question was still open. The single false
    // expected below therefore means one alert, run after the question had closed.
    std::vector<bool> questionShown;
    diagnostics.rig.settings.alerts->whileRunning = [&] {
        questionShown.push_back(pane.deleteConfirmation().isVisible());
    };

    pane.deleteLog().click();
    pane.deleteConfirmation().destructiveButton()->click();
    diagnostics.rig.settle();
    EXPECT_EQ(questionShown, std::vector<bool>{false});

    // The removal fails because the folder in the log's place is not empty. The notice and the
    // system log line are both built from this code, so the pane must pass on the system's own
    // error.
    const std::error_code notEmpty = std::make_error_code(std::errc::directory_not_empty);
    EXPECT_EQ(
        diagnostics.rig.settings.alerts->notices,
        std::vector<Alerts::Notice>{DiagnosticsPaneState::notDeleted(diagnostics.log->fileURL(), notEmpty)});
    EXPECT_EQ(diagnostics.systemLog->lines(),
              std::vector<std::string>{"Kestrova: Command Log delete failed: " + notEmpty.message()});
    EXPECT_TRUE(std::filesystem::exists(diagnostics.log->fileURL()));
    // Something still stands at the log's path, so the deletion can be tried again.
    EXPECT_TRUE(pane.deleteLog().isEnabled());
}

TEST(DiagnosticsPaneTest, WithoutAFileManagerShowInFinderSaysWhereTheLogIs) {
    DiagnosticsRig diagnostics;
    diagnostics.writeCommand();
    DiagnosticsPane& pane = diagnostics.show();
    // Changed after the pane was made, so the answer must be looked up at the click and not kept
    // from before.
    diagnostics.rig.fileManager = false;

    pane.showInFinder().click();

    EXPECT_EQ(diagnostics.rig.settings.alerts->notices,
              std::vector<Alerts::Notice>{DiagnosticsPaneState::noFileManager(diagnostics.log->fileURL())});
}

TEST(DiagnosticsPaneTest, TheDeleteQuestionFitsItsTextAndTheKeyboardAnswersIt) {
    // Escape must keep the file and Return must delete it, the latter with no other key pressed
    // first.
    static const struct {
        Qt::Key key;
        bool deletes;
    } cases[] = {{Qt::Key_Escape, false}, {Qt::Key_Return, true}};
    for (const auto& test : cases) {
        // A fresh rig for each key, because one of the two answers removes the file.
        DiagnosticsRig diagnostics;
        diagnostics.writeCommand();
        DiagnosticsPane& pane = diagnostics.show();
        ConfirmationDialog& question = pane.deleteConfirmation();
        pane.deleteLog().click();
        diagnostics.rig.settle();
        ASSERT_TRUE(question.isVisible());
        // The name Qt gives the label for the informative text in a QMessageBox. If the label is
        // at least as wide as its whole text, the text is not wrapped.
        const auto* message = question.findChild<QLabel*>("qt_msgbox_informativelabel");
        EXPECT_GE(message->width(), message->fontMetrics().horizontalAdvance(message->text())) << "one line";
        uitest::saveScreenshot(question, "question");

        // Typed where the keyboard is, as a person types.
        QTest::keyClick(QApplication::focusWidget(), test.key);
        diagnostics.rig.settle();
        EXPECT_FALSE(question.isVisible()) << test.key;
        EXPECT_EQ(std::filesystem::exists(diagnostics.log->fileURL()), !test.deletes) << test.key;
    }
}

TEST(DiagnosticsPaneTest, TheContextLineRunsOnlyWhileThePaneShowsAndRestartsAtOnce) {
    DiagnosticsRig diagnostics;
    SettingsWindowRig& rig = diagnostics.rig;
    // Set before the pane is shown, as the first reading is taken on showing and not a second
    // later.
    rig.settings.reads->contextLabel = "message list";
    DiagnosticsPane& pane = diagnostics.show();
    EXPECT_EQ(textOf(pane.contextRow().value()), "message list");

    rig.settings.reads->contextLabel = "viewer";
    // This scheduler belongs to the window's models. The one in DiagnosticsRig is separate and
    // serves only the log, so running that one would not move the context line.
    rig.settings.scheduler.runUntil(rig.settings.scheduler.now() + 1);
    rig.settle();
    EXPECT_EQ(textOf(pane.contextRow().value()), "viewer");

    rig.controller->show(Pane::updates);
    rig.settle();
    rig.settings.reads->contextLabel = "compose";
    // Three simulated seconds with another pane on show: a context line that was still running
    // would have read "compose" by now.
    rig.settings.scheduler.runUntil(rig.settings.scheduler.now() + 3);
    EXPECT_EQ(rig.models().system->contextLine(), "viewer");

    // The scheduler is not run after this, so "compose" can come only from a reading taken at once
    // when the pane is shown again.
    rig.window().sidebar().setCurrentRow(rig.window().sidebar().row(Pane::diagnostics));
    rig.settle();
    EXPECT_EQ(rig.models().system->contextLine(), "compose");
    EXPECT_EQ(textOf(pane.contextRow().value()), "compose");
}

} // namespace
} // namespace kestrova::ui
