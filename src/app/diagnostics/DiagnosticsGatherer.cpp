/*
 * Builds a diagnostics report by handing one `Gathered` value along a chain of closures. `gather`
 * fills the snapshot, the callback of `readMailStructure` adds the log and the rendered structure,
 * and a worker item adds the Automation state and the crash reports before `record` turns it all
 * into the report. The closures capture `sources` by value, so the shared objects live until the
 * last step. A read wrapped in `orMissing` gives its fallback when it throws, and the chain goes
 * on.
 */
#include "app/diagnostics/DiagnosticsGatherer.hpp"

#include "core/diagnostics/ReportSetting.hpp"
#include "core/diagnostics/StructureDump.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "engine/permissions/AutomationPermission.hpp"

namespace kestrova::DiagnosticsGatherer {

namespace {

/// What `read` gives, or `missing` when it throws: no step may keep the report from finishing.
template <typename Value, typename Read> Value orMissing(const Read& read, Value missing) {
    // `Value` is deduced from `missing` alone, so callers spell the fallback in the full type they
    // want, such as `std::string("?")`; a bare literal would make `Value` a character pointer.
    try {
        return read();
    } catch (...) {
        return missing;
    }
}

/// What the main thread reads at once, copied so that it can cross threads.
struct Snapshot {
    // Taken once, when gathering starts. It dates the report and is also the `now` that crash
    // reports are chosen against, so a slow read of Mail shifts neither.
    double created = 0;
    PermissionState accessibility = PermissionState::denied;
    std::optional<SelfCheckReport> selfCheck;
    LayoutScan layout;
    KestrovaSettings settings;
};

/// What the main thread and the worker read, before the versions.
struct Gathered {
    Snapshot snapshot;
    std::string commandLog;
    std::string structureDump;
    PermissionState automation = PermissionState::unknown;
    std::vector<DiagnosticsReport::CrashReport> crashReports;
};

Snapshot takeSnapshot(const Sources& sources, const KestrovaSettings& settings) {
    return {
        .created = sources.clock->wallDate(),
        .accessibility = orMissing(
            [&] {
                return sources.permission->isTrusted() ? PermissionState::granted : PermissionState::denied;
            },
            PermissionState::denied),
        .selfCheck =
            orMissing([&] { return sources.engine->selfCheckReport(); }, std::optional<SelfCheckReport>()),
        .layout = orMissing([&] { return sources.engine->keyboardLayout().scan(); }, LayoutScan::empty()),
        .settings = settings,
    };
}

/// The versions are read now, on the main thread.
DiagnosticsReport record(const DiagnosticsFacts& facts, Gathered gathered) {
    // Refers into `gathered`; the moves below take only its other members, so the reference stays
    // good throughout.
    const Snapshot& snapshot = gathered.snapshot;
    return {
        .created = snapshot.created,
        .kestrovaVersion = orMissing([&] { return facts.kestrovaVersion(); }, std::string("? (?)")),
        .systemName = orMissing([&] { return facts.systemName(); }, std::string("System")),
        .macOSVersion = orMissing([&] { return facts.macOSVersion(); }, std::string("?")),
        .mailName = orMissing([&] { return facts.mailName(); }, std::string()),
        .mailVersion = orMissing([&] { return facts.mailVersion(); }, std::optional<std::string>()),
        .mailLanguage = snapshot.selfCheck ? snapshot.selfCheck->language : std::nullopt,
        .accessibility = snapshot.accessibility,
        .automation = gathered.automation,
        .keymap = snapshot.settings.keymap,
        .layoutID = snapshot.layout.layoutID,
        .layoutName = snapshot.layout.layoutName,
        .layoutOrigin = snapshot.layout.layoutOrigin,
        .selfCheck = snapshot.selfCheck,
        .settings = reportSettings(snapshot.settings),
        .commandLog = std::move(gathered.commandLog),
        .structureDump = std::move(gathered.structureDump),
        .crashReports = std::move(gathered.crashReports),
        .note = "",
    };
}

} // namespace

void gather(const Sources& sources, const KestrovaSettings& settings,
            std::function<void(const DiagnosticsReport&)> completion) {
    Gathered gathered;
    gathered.snapshot = takeSnapshot(sources, settings);
    // Mail not running or not trusted answers before `readMailStructure` returns.
    auto afterStructure = [sources, gathered, completion](const MailStructureReading& reading) mutable {
        gathered.commandLog = orMissing([&] { return sources.log->contents(); }, std::string());
        gathered.structureDump = orMissing([&] { return StructureDump::render(reading); }, std::string());
        // The permission query and the crash files may be slow, so they leave the main thread
        // here. Moving `gathered` gives the worker sole hold of the values, and it also spends
        // this closure, which therefore serves one call.
        sources.worker->async([sources, gathered = std::move(gathered),
                               completion = std::move(completion)]() mutable {
            gathered.automation = orMissing([&] { return AutomationPermission::mail(*sources.automation); },
                                            PermissionState::unknown);
            gathered.crashReports =
                orMissing([&] { return sources.facts->crashReports(gathered.snapshot.created); },
                          std::vector<DiagnosticsReport::CrashReport>());
            // Back to the main thread, because `record` reads the versions there and `completion`
            // is promised to run there.
            sources.mainQueue->async(
                [sources, gathered = std::move(gathered), completion = std::move(completion)]() mutable {
                    completion(record(*sources.facts, std::move(gathered)));
                });
        });
    };
    try {
        // Passed without a move, so the handler below still holds a whole callback to run.
        sources.engine->readMailStructure(afterStructure);
    } catch (...) {
        // A throw is treated as a reading without a focused window, which sends the report down
        // the same path to its completion.
        MailStructureReading unread;
        unread.status = MailStructureReading::Status::noFocusedWindow;
        afterStructure(unread);
    }
}

} // namespace kestrova::DiagnosticsGatherer
