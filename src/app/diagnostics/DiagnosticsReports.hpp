#pragma once

#include "app/diagnostics/DiagnosticsGatherer.hpp"
#include "app/diagnostics/DiagnosticsReportPresenter.hpp"
#include "engine/settings/SettingsStore.hpp"

#include <memory>

namespace kestrova {

/// The service behind "Create Diagnostics Report…": gathers one report at a time and hands it to
/// the report window. Main thread only; the gathering holds it weakly.
class DiagnosticsReports final : public std::enable_shared_from_this<DiagnosticsReports> {
    struct Passkey {};

public:
    /// `sources` read the report; `settings` gives the record as it is when a report starts.
    static std::shared_ptr<DiagnosticsReports> make(DiagnosticsGatherer::Sources sources,
                                                    std::shared_ptr<SettingsStore> settings,
                                                    std::shared_ptr<DiagnosticsReportPresenter> window);
    DiagnosticsReports(Passkey, DiagnosticsGatherer::Sources sources, std::shared_ptr<SettingsStore> settings,
                       std::shared_ptr<DiagnosticsReportPresenter> window);
    DiagnosticsReports(const DiagnosticsReports&) = delete;
    DiagnosticsReports& operator=(const DiagnosticsReports&) = delete;

    /// Starts a report and returns at once; ignored while one is being gathered.
    void create();
    /// From `create` until the report has been handed to the window.
    bool isGathering() const { return isGathering_; }

private:
    DiagnosticsGatherer::Sources sources_;
    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<DiagnosticsReportPresenter> window_;
    bool isGathering_ = false;
};

} // namespace kestrova
