#pragma once

#include "app/diagnostics/DiagnosticsReportPresenter.hpp"
#include "app/diagnostics/DiagnosticsReportView.hpp"
#include "app/ports/Alerts.hpp"
#include "core/diagnostics/DiagnosticsReport.hpp"
#include "platform/process/ComposeEmailService.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/timezone.h>

namespace kestrova {

/// The report window's decisions: one window at a time, the note typed into the report, saving
/// and e-mailing it to support. Main thread only; the window's buttons hold it weakly.
class DiagnosticsReportController final : public DiagnosticsReportPresenter,
                                          public std::enable_shared_from_this<DiagnosticsReportController> {
    struct Passkey {};

public:
    static constexpr std::string_view emailSubject = "Kestrova Diagnostics Report";
    static constexpr std::string_view emailFolderName = "Kestrova Diagnostics";

    struct Ports {
        /// A new window for each report.
        std::function<std::unique_ptr<DiagnosticsReportView>()> makeView;
        std::shared_ptr<Alerts> alerts;
        std::shared_ptr<platform::ComposeEmailService> email;
        /// The private folder the e-mail's attachment is written into; nothing when the user has
        /// none.
        std::optional<std::filesystem::path> emailFolder;
        std::string supportAddress;
        /// The user's time zone, read afresh for each stamp.
        std::function<std::unique_ptr<icu::TimeZone>()> timeZone;
    };

    static std::shared_ptr<DiagnosticsReportController> make(Ports ports);
    DiagnosticsReportController(Passkey, Ports ports);
    DiagnosticsReportController(const DiagnosticsReportController&) = delete;
    DiagnosticsReportController& operator=(const DiagnosticsReportController&) = delete;

    /// Closes the window shown before and opens a fresh one.
    void show(const DiagnosticsReport& report) override;

    /// The report as shown, with the note typed so far; nothing before the first report.
    const std::optional<DiagnosticsReport>& report() const { return report_; }

private:
    DiagnosticsReportView::Actions actions();
    void setNote(const std::string& note);
    void cancel();
    void save();
    void email();
    /// Closes the window that `generation` opened, unless another report replaced it.
    void closeIfShowing(std::uint64_t generation);
    std::string text() const;
    std::string fileName() const;
    void showFileError(std::string messageText, std::error_code error);

    Ports ports_;
    std::unique_ptr<DiagnosticsReportView> view_;
    std::optional<DiagnosticsReport> report_;
    std::string facts_;
    std::uint64_t generation_ = 0;
};

} // namespace kestrova
