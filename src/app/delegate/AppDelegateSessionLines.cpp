/*
 * Writes the Command Log's session line once per start, and again when Mail's version or language
 * turns out to differ from what was logged. Startup arms the line; the delay, the first command or
 * the finished self-check writes it, whichever comes first.
 */
#include "app/delegate/AppDelegate.hpp"
#include "app/diagnostics/DiagnosticsFacts.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "app/status/ProblemMonitor.hpp"
#include "app/status/StatusMenuController.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "platform/dispatch/MainQueue.hpp"

namespace kestrova {

namespace {

std::optional<std::string> languageOf(const std::optional<SelfCheckReport>& report) {
    return report ? report->language : std::nullopt;
}

} // namespace

void AppDelegate::startCommandLog() {
    made_.log->setEnabled(made_.settings->current().commandLogEnabled);
    made_.log->trim();
    sessionLinePending_ = true;
    ports_.mainQueue->asyncAfter(Duration::seconds(sessionLineDelay),
                                 weakly(&AppDelegate::writePendingSessionLine));
}

void AppDelegate::writeSessionLine() {
    if (!made_.log->isEnabled()) {
        return;
    }
    // Remembered only when a line is really written, so a disabled log leaves nothing to compare
    // with later.
    loggedMail_ =
        LoggedMail{makers_.diagnosticsFacts->mailVersion(), languageOf(engine()->selfCheckReport())};
    made_.log->append(makers_.diagnosticsFacts->sessionEntry(*made_.engine));
}

void AppDelegate::writePendingSessionLine() {
    if (!sessionLinePending_) {
        return;
    }
    // Disarmed before writing, so the delayed call finds nothing left to do.
    sessionLinePending_ = false;
    writeSessionLine();
}

void AppDelegate::engineDidFinishSelfCheck(MailEngine&, const SelfCheckReport& report) {
    if (made_.statusMenu) {
        made_.statusMenu->setSelfCheck(report);
    }
    if (made_.problems) {
        made_.problems->setSelfCheck(report);
        made_.problems->update();
    }
    if (made_.settingsWindow) {
        made_.settingsWindow->models().system->setSelfCheck(report);
    }
    // If the delay already wrote a line without a language and the report now says "de", the
    // values differ and a second line follows.
    if (sessionLinePending_) {
        writePendingSessionLine();
    } else if (loggedMail_ &&
               *loggedMail_ != LoggedMail{makers_.diagnosticsFacts->mailVersion(), report.language}) {
        writeSessionLine();
    }
}

} // namespace kestrova
