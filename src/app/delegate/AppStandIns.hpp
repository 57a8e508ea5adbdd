#pragma once

// Stand-ins for the members that other pieces of the application build, so that the program runs
// before they land: each shows nothing, does nothing and answers no. A piece that lands replaces
// its stand-in here with its real object.

#include "app/delegate/AppDelegate.hpp"
#include "app/ports/Application.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/ports/ProcessFacts.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"

#include <memory>
#include <ostream>

namespace kestrova::AppStandIns {

/// Every maker but those of the members that exist already (settings, permission, Command Log
/// and engine), which the caller sets. The Settings model and the diagnostics reports are the real
/// ones over a key monitor that hears nothing, no login item and a report window that only says on
/// `errors` that a report was ready; they run on `dispatch`. Alerts answer no; message links read no
/// selection, find no Mail and write no pasteboard. The feedback centre and the help overlay are the
/// real ones over windows that draw nothing and no screen; toasts expire on `schedule`. The dump mode
/// says it is not available on `errors` and exits with status 1, and so does the Settings window when
/// asked to show (without exiting); session lines carry the time, the bundle's version, the keymap,
/// the layout and Mail's language. A `reportWindow` given shows the reports instead.
AppDelegate::Factory factory(Application& application, const platform::Clock& clock,
                             platform::Dispatch& dispatch, std::shared_ptr<MainSchedule> schedule,
                             BundleFacts bundle, std::ostream& errors,
                             std::shared_ptr<DiagnosticsReportPresenter> reportWindow = nullptr);

} // namespace kestrova::AppStandIns
