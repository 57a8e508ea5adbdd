#pragma once

#include "app/diagnostics/DiagnosticsFacts.hpp"
#include "app/ports/ProcessFacts.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/system/SystemFacts.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace kestrova {

/// The facts as this machine tells them: the program's bundle, Mail's bundle (the running copy's,
/// else the usual place), the system's name and version and the crash-report folder.
class SystemDiagnosticsFacts final : public DiagnosticsFacts {
public:
    /// A crash report larger than this is left out rather than read whole.
    static constexpr std::size_t maxCrashReportBytes = 32 * 1024 * 1024;
    /// The program's own folder of crash reports, in its state folder.
    static constexpr std::string_view crashFolderName = "CrashReports";

    /// All must outlive the facts.
    struct Ports {
        BundleFacts bundle;
        platform::Workspace& workspace;
        const platform::FileSource& files;
        const platform::SystemFacts& system;
        const platform::Clock& clock;
        std::filesystem::path crashFolder;
        /// What the report calls the Mail the program works with; empty for the system's own.
        std::string mailName{};
    };

    explicit SystemDiagnosticsFacts(Ports ports) : ports_(std::move(ports)) {}

    std::string kestrovaVersion() const override;
    std::string systemName() const override;
    std::string macOSVersion() const override;
    std::string mailName() const override { return ports_.mailName; }
    std::optional<std::string> mailVersion() const override;
    std::vector<DiagnosticsReport::CrashReport> crashReports(double now) const override;
    CommandLogEntry sessionEntry(MailEngine& engine) const override;

private:
    std::vector<CrashReportFile> listCrashFolder() const;

    Ports ports_;
};

} // namespace kestrova
