/*
 * Looks facts up when asked and keeps no results, so a Mail started or updated since the last call
 * is seen. Missing pieces become values the report can show: "?" for an empty bundle part, nothing
 * for an unreadable Mail version. Crash reports take two passes, first names and dates, then the
 * contents of the chosen files alone.
 */
#include "app/diagnostics/SystemDiagnosticsFacts.hpp"

#include "core/keymap/LayoutFallback.hpp"
#include "core/support/Text.hpp"
#include "engine/mail/MailLocalization.hpp"
#include "engine/mail/MailMenuRecorder.hpp"
#include "engine/mailengine/MailEngine.hpp"

#include <chrono>
#include <system_error>

namespace kestrova {

namespace {

constexpr std::string_view mailBundleIdentifier = "com.apple.mail";

std::string orUnknown(const std::string& part) {
    return part.empty() ? "?" : part;
}

} // namespace

std::string SystemDiagnosticsFacts::kestrovaVersion() const {
    // Version "1.4" with an empty build gives "1.4 (?)".
    return orUnknown(ports_.bundle.version) + " (" + orUnknown(ports_.bundle.build) + ")";
}

std::string SystemDiagnosticsFacts::systemName() const {
    return ports_.system.operatingSystemName();
}

std::string SystemDiagnosticsFacts::macOSVersion() const {
    return MailMenuRecorder::macOSVersion(ports_.system);
}

std::optional<std::string> SystemDiagnosticsFacts::mailVersion() const {
    std::filesystem::path bundle(MailLocalization::mailBundlePath);
    const std::vector<platform::RunningApplication> running =
        ports_.workspace.runningApplications(std::string(mailBundleIdentifier));
    // The first running copy decides; without one, or without its location, the usual path stands.
    if (!running.empty() && !running.front().bundleLocation.empty()) {
        bundle = running.front().bundleLocation;
    }
    std::string text = MailMenuRecorder::mailVersion(ports_.files, bundle);
    // A leading "?" marks a version that could not be read, whatever follows it.
    if (text.starts_with('?')) {
        return std::nullopt;
    }
    return text;
}

std::vector<CrashReportFile> SystemDiagnosticsFacts::listCrashFolder() const {
    std::vector<CrashReportFile> files;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // a throw, and a failure midway keeps the files found so far.
    for (std::filesystem::directory_iterator entry(ports_.crashFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        // Kept apart from `error`, which would end the loop: a file without a readable date is
        // skipped alone.
        std::error_code dateError;
        const std::filesystem::file_time_type modified = entry->last_write_time(dateError);
        if (dateError) {
            continue;
        }
        // The file clock's epoch is up to the library, so the time is converted to seconds since
        // 1970 to be comparable with `now`.
        const auto sinceEpoch = std::chrono::file_clock::to_sys(modified).time_since_epoch();
        files.push_back(
            {entry->path().filename().string(), std::chrono::duration<double>(sinceEpoch).count()});
    }
    return files;
}

std::vector<DiagnosticsReport::CrashReport> SystemDiagnosticsFacts::crashReports(double now) const {
    std::vector<DiagnosticsReport::CrashReport> reports;
    for (const CrashReportFile& file : DiagnosticsReport::crashReportsToInclude(listCrashFolder(), now)) {
        // Only regular files are read, so a pipe or device under a crash report's name cannot
        // stall the report.
        std::optional<std::string> text =
            ports_.files.read(ports_.crashFolder / file.name, maxCrashReportBytes);
        // A file that could not be read or is not valid UTF-8 is left out whole; the others keep
        // their order.
        if (text && text::isValidUtf8(*text)) {
            reports.push_back({file.name, std::move(*text)});
        }
    }
    return reports;
}

CommandLogEntry SystemDiagnosticsFacts::sessionEntry(MailEngine& engine) const {
    const std::optional<SelfCheckReport>& report = engine.selfCheckReport();
    // Without a self-check report the language is passed as absent.
    return CommandLogEntry::sessionLine(
        ports_.clock.wallDate(), LogToken<VersionKind>::make(kestrovaVersion()),
        LogToken<VersionKind>::make(macOSVersion()), LogToken<VersionKind>::make(mailVersion()),
        LogToken<LanguageCodeKind>::make(report ? report->language : std::nullopt), engine.settings().keymap,
        LogToken<LayoutIDKind>::make(engine.keyboardLayout().scan().layoutID));
}

} // namespace kestrova
