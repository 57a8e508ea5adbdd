#pragma once

// The one document a user sends to support, as plain text: versions, permissions, keymap,
// self-check, settings, the last Command Log lines, the structure of Mail's focused window and
// redacted crash reports. Beyond the user's own note it holds no message text.

#include "core/diagnostics/CrashReportFile.hpp"
#include "core/diagnostics/PermissionState.hpp"
#include "core/diagnostics/ReportSetting.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/reports/SelfCheck.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <unicode/timezone.h>
#include <vector>

namespace kestrova {

struct DiagnosticsReport {
    /// A crash report as read, unredacted; redaction happens when the text is built.
    struct CrashReport {
        std::string name;
        std::string contents;
        bool operator==(const CrashReport&) const = default;
    };

    /// Crash reports older than this (seconds) are left out.
    static constexpr double crashReportAge = 2'592'000;
    /// Characters of one redacted crash report shown before it is cut.
    static constexpr std::size_t crashReportMaxCharacters = 100'000;
    /// A crash report modified up to this long after the selection time (seconds) still counts.
    static constexpr double crashReportFutureSlack = 60;

    /// When the report was requested, seconds since 1970.
    double created = 0;
    std::string kestrovaVersion;
    /// The system the program runs on, which names the line of its version.
    std::string systemName = "macOS";
    std::string macOSVersion;
    /// Printed before Mail's version; empty for the system's own Mail.
    std::string mailName{};
    /// Absent when Mail was not found.
    std::optional<std::string> mailVersion;
    /// Absent when unknown.
    std::optional<std::string> mailLanguage;
    PermissionState accessibility = PermissionState::unknown;
    /// Automation over Mail.
    PermissionState automation = PermissionState::unknown;
    BaseKeymap keymap = BaseKeymap::gmail;
    /// May be empty.
    std::string layoutID;
    /// The layout's name and where it was read ("from the X server"); either may be empty.
    std::string layoutName{};
    std::string layoutOrigin{};
    /// Absent when no self-check has run.
    std::optional<SelfCheckReport> selfCheck;
    std::vector<ReportSetting> settings;
    /// The whole Command Log text.
    std::string commandLog;
    /// The rendered structure dump of Mail's focused window.
    std::string structureDump;
    /// Newest first.
    std::vector<CrashReport> crashReports;
    /// What the user typed; empty when gathered.
    std::string note;

    /// The program's crash reports of the last 30 days, newest first; equal dates keep their order.
    static std::vector<CrashReportFile> crashReportsToInclude(const std::vector<CrashReportFile>& files,
                                                              double now);
    /// "Kestrova Diagnostics 2026-01-05 1403.txt".
    static std::string fileName(double created, const icu::TimeZone& timeZone);

    /// The heading, the creation stamp in `timeZone` and the user's note.
    std::string noteText(const icu::TimeZone& timeZone) const;
    /// Every gathered fact; independent of the note.
    std::string factsText() const;
    /// `noteText` followed by `factsText`.
    std::string text(const icu::TimeZone& timeZone) const;

    bool operator==(const DiagnosticsReport&) const = default;
};

} // namespace kestrova
