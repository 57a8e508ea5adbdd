/*
 * Supplies diagnostics facts that don't depend on the machine running the test: versions and names
 * are constants, and the crash list is empty. The session entry is the exception, as it is built
 * from the engine passed in and from `version`. It is also the one call that reaches the journal.
 */
#pragma once

#include "app/diagnostics/DiagnosticsFacts.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "support/app/Journal.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// Session entries that carry the engine's keymap and the Mail language of its self-check, with
/// a Mail version the test sets.
class RecordingDiagnosticsFacts final : public DiagnosticsFacts {
public:
    explicit RecordingDiagnosticsFacts(Journal& journal) : journal_(journal) {}

    std::string kestrovaVersion() const override { return "1.0 (1)"; }
    std::string systemName() const override { return "macOS"; }
    std::string macOSVersion() const override { return "15.4"; }
    std::string mailName() const override { return {}; }
    std::optional<std::string> mailVersion() const override { return version; }
    std::vector<DiagnosticsReport::CrashReport> crashReports(double) const override { return {}; }
    CommandLogEntry sessionEntry(MailEngine& engine) const override {
        journal_.note("facts.sessionEntry");
        // The report may be absent; the entry then gets no language, while the keymap still comes
        // from the engine's settings.
        const std::optional<SelfCheckReport>& report = engine.selfCheckReport();
        return CommandLogEntry::sessionLine(
            0, std::nullopt, std::nullopt, LogToken<VersionKind>::make(version),
            LogToken<LanguageCodeKind>::make(report ? report->language : std::nullopt),
            engine.settings().keymap, std::nullopt);
    }

    std::optional<std::string> version = "16.0";

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
