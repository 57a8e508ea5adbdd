#include "app/delegate/AppDelegate.hpp"

namespace kestrova {

namespace {

std::optional<std::string> languageOf(const std::optional<SelfCheckReport>& report) {
    return report ? report->language : std::nullopt;
}

} // namespace

void AppDelegate::startCommandLog() {
    log_->setEnabled(settings_->current().commandLogEnabled);
    log_->trim();
    sessionLinePending_ = true;
    ports_.mainQueue->asyncAfter(sessionLineDelay, weakly(&AppDelegate::writePendingSessionLine));
}

void AppDelegate::writeSessionLine() {
    if (!log_->isEnabled()) {
        return;
    }
    loggedMail_ =
        LoggedMail{factory_.diagnosticsFacts->mailVersion(), languageOf(engine()->selfCheckReport())};
    log_->append(factory_.diagnosticsFacts->sessionEntry(*engine_));
}

void AppDelegate::writePendingSessionLine() {
    if (!sessionLinePending_) {
        return;
    }
    sessionLinePending_ = false;
    writeSessionLine();
}

void AppDelegate::engineDidFinishSelfCheck(MailEngine&, const SelfCheckReport& report) {
    if (statusMenu_) {
        statusMenu_->setSelfCheck(report);
    }
    if (problems_) {
        problems_->setSelfCheck(report);
        problems_->update();
    }
    if (settingsWindow_) {
        settingsWindow_->model().setSelfCheck(report);
    }
    if (sessionLinePending_) {
        writePendingSessionLine();
    } else if (loggedMail_ &&
               *loggedMail_ != LoggedMail{factory_.diagnosticsFacts->mailVersion(), report.language}) {
        writeSessionLine();
    }
}

} // namespace kestrova
