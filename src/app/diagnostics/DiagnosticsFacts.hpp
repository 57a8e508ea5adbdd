#pragma once

#include "core/diagnostics/DiagnosticsReport.hpp"
#include "core/reports/CommandLogEntry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class MailEngine;

/// The version and language facts the diagnostics report and the Command Log's session lines
/// share, and the program's crash reports. Read-only, so any thread may ask.
class DiagnosticsFacts {
public:
    virtual ~DiagnosticsFacts() = default;

    /// "<short version> (<build>)", "?" for each part that is missing.
    virtual std::string kestrovaVersion() const = 0;
    /// The system the program runs on, as it calls itself ("macOS").
    virtual std::string systemName() const = 0;
    virtual std::string macOSVersion() const = 0;
    /// What the report calls Mail beside its version; empty for the system's own Mail.
    virtual std::string mailName() const = 0;
    /// Mail's version text; absent when it cannot be read.
    virtual std::optional<std::string> mailVersion() const = 0;
    /// The crash reports to include as of `now` (seconds since 1970), newest first, each read whole;
    /// may wait on the disk.
    virtual std::vector<DiagnosticsReport::CrashReport> crashReports(double now) const = 0;
    /// A session entry stamped now: the versions, Mail's language from the engine's self-check,
    /// the engine's base keymap and keyboard layout.
    virtual CommandLogEntry sessionEntry(MailEngine& engine) const = 0;
};

} // namespace kestrova
