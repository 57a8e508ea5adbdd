/*
 * Lets one report be gathered at a time: `create` passes the sources and the current settings to
 * `gather`, and the completion lowers `isGathering_` and shows the result, or drops it when this
 * object is gone.
 */
#include "app/diagnostics/DiagnosticsReports.hpp"

namespace kestrova {

std::shared_ptr<DiagnosticsReports>
DiagnosticsReports::make(DiagnosticsGatherer::Sources sources, std::shared_ptr<SettingsStore> settings,
                         std::shared_ptr<DiagnosticsReportPresenter> window) {
    return std::make_shared<DiagnosticsReports>(Passkey{}, std::move(sources), std::move(settings),
                                                std::move(window));
}

DiagnosticsReports::DiagnosticsReports(Passkey, DiagnosticsGatherer::Sources sources,
                                       std::shared_ptr<SettingsStore> settings,
                                       std::shared_ptr<DiagnosticsReportPresenter> window)
    : sources_(std::move(sources)), settings_(std::move(settings)), window_(std::move(window)) {}

void DiagnosticsReports::create() {
    if (isGathering_) {
        return;
    }
    // Raised before the call, so that it could not overwrite the `false` of a completion that had
    // already run.
    isGathering_ = true;
    DiagnosticsGatherer::gather(sources_, settings_->current(),
                                [self = weak_from_this()](const DiagnosticsReport& report) {
                                    if (const std::shared_ptr<DiagnosticsReports> reports = self.lock()) {
                                        // Lowered before `show`, so a `create` call made from
                                        // there would start a new report.
                                        reports->isGathering_ = false;
                                        reports->window_->show(report);
                                    }
                                });
}

} // namespace kestrova
