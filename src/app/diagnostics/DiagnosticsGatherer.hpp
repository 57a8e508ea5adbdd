#pragma once

// The order in which one diagnostics report is gathered: a snapshot on the main thread, Mail's
// structure, the Command Log, then the Automation state and the crash reports on a worker, and
// the record built back on the main thread. Every step that fails gives the value the report
// shows for a missing piece, so the completion always runs, exactly once.

#include "app/diagnostics/DiagnosticsFacts.hpp"
#include "core/diagnostics/DiagnosticsReport.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "platform/automation/AutomationPermissions.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <functional>
#include <memory>

namespace kestrova::DiagnosticsGatherer {

/// What a report is read from; the work items keep what they use alive.
struct Sources {
    std::shared_ptr<MailEngine> engine;
    std::shared_ptr<AccessibilityPermission> permission;
    std::shared_ptr<CommandLogWriter> log;
    std::shared_ptr<const DiagnosticsFacts> facts;
    std::shared_ptr<platform::AutomationPermissions> automation;
    std::shared_ptr<platform::MainQueue> mainQueue;
    /// Where the slow reads run, off the main thread.
    std::shared_ptr<platform::WorkQueue> worker;
    std::shared_ptr<const platform::Clock> clock;
};

/// Main thread; `completion` runs on the main thread.
void gather(const Sources& sources, const KestrovaSettings& settings,
            std::function<void(const DiagnosticsReport&)> completion);

} // namespace kestrova::DiagnosticsGatherer
