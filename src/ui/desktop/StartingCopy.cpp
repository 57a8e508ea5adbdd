#include "ui/desktop/StartingCopy.hpp"

#include "app/delegate/AppDelegate.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/updates/FrameworkUpdateController.hpp"
#include "platform/log/SyslogSystemLog.hpp"
#include "ui/ports/LocalNotificationCenter.hpp"
#include "ui/ports/QtProcessFacts.hpp"
#include "ui/ports/RegisteredApplications.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <thread>

namespace kestrova::ui::StartingCopy {

std::vector<std::string> listenedNames(const BundleFacts& bundle) {
    std::vector<std::string> names = SingleInstance::requestNames(bundle);
    names.push_back(FrameworkUpdateController::screenLockedNotification);
    return names;
}

// A second start settles before it builds the program, whose simulated Mail, engine and windows a
// copy that hands over never uses: the lock and the running copy's socket are all it needs. This
// platform has no activation to yield.
Outcome settle(const std::optional<std::filesystem::path>& folder, const std::vector<std::string>& arguments,
               const BundleFacts& bundle, std::ostream& errors) {
    // Without a runtime folder of the user's there is no lock to decide over.
    if (!folder || AppDelegate::dumpAXPath(arguments)) {
        return {};
    }
    ProcessFacts process = QtProcessFacts::current(arguments, bundle);
    // The token brings the running copy's Settings window to the front on Wayland; it is this
    // start's to pass on.
    if (const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN"); !token.isEmpty()) {
        process.activationToken = token.toStdString();
    }
    const std::filesystem::path lockFile = *folder / RuntimeFolder::lock;
    std::shared_ptr<RunningCopyLock> lock;
    LocalNotificationCenter notifications(*folder / RuntimeFolder::notifications, process.pid,
                                          std::make_shared<platform::SyslogSystemLog>());
    RegisteredApplications registered(*folder / RuntimeFolder::registrations);
    bool toldWaiting = false;
    const auto began = std::chrono::steady_clock::now();
    const SingleInstance::HandOver handed = SingleInstance::request(process);
    const SingleInstance::Settled settled = SingleInstance::settle(
        process, handed,
        {.takeLock =
             [&] {
                 auto taken = RunningCopyLock::take(lockFile);
                 if (auto* held = std::get_if<RunningCopyLock>(&taken)) {
                     lock = std::make_shared<RunningCopyLock>(std::move(*held));
                     return SingleInstance::LockAttempt::taken;
                 }
                 const std::error_code error = std::get<std::error_code>(taken);
                 if (error == std::errc::resource_unavailable_try_again) {
                     return SingleInstance::LockAttempt::held;
                 }
                 errors << fmt::format("kestrova: cannot take the lock {} ({}); running without it, so "
                                       "another start may run a second copy\n",
                                       lockFile.string(), error.message());
                 return SingleInstance::LockAttempt::unavailable;
             },
         .notifications = notifications,
         .isRunning =
             [&](std::int32_t pid) {
                 // As a later start finds this copy: registered, and its process the one registered,
                 // so that another process given the id is not waited for.
                 const std::vector<platform::RunningApplication> copies =
                     registered.running(process.bundle.identifier.value_or(""));
                 const bool runs = std::ranges::any_of(
                     copies, [pid](const platform::RunningApplication& copy) { return copy.pid == pid; });
                 if (runs && !toldWaiting) {
                     errors << fmt::format("kestrova: waiting for the copy it replaces (process {}) to end\n",
                                           pid);
                     toldWaiting = true;
                 }
                 return runs;
             },
         .elapsed =
             [began] {
                 return Duration::seconds(
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
             },
         .pause =
             [](Duration pause) {
                 std::this_thread::sleep_for(std::chrono::duration<double>(pause.inSeconds()));
             }});
    switch (settled) {
    case SingleInstance::Settled::runs:
        // What copies that were killed left goes before this one listens, while the lock keeps
        // any other copy of this runtime folder from listening.
        if (lock) {
            LocalNotificationCenter::removeLeftovers(*folder / RuntimeFolder::notifications,
                                                     listenedNames(bundle));
        }
        return {.lock = std::move(lock)};
    case SingleInstance::Settled::handedOver:
        errors << SingleInstance::leftOutNote(handed);
        return {.exitStatus = handed.request ? 0 : 1};
    case SingleInstance::Settled::unanswered:
        break;
    }
    // A request that reached the running copy may still be heard once that copy's loop turns.
    errors << fmt::format("kestrova: another copy holds the lock {} but did not answer in {:g} seconds; "
                          "it may still act on this start later\n",
                          lockFile.string(), SingleInstance::settlePatience.inSeconds());
    return {.exitStatus = 1};
}

} // namespace kestrova::ui::StartingCopy
