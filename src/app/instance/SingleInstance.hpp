#pragma once

// One running copy per login session. A copy that starts while another runs hands over to it: the
// running copy comes to the front and opens its Settings window, the new one quits. Which copy runs
// is settled by one exclusive lock that the running copy holds for its life, so that two copies
// started at once never both quit nor both run. A copy started to replace an older one
// (`--replacing` and the older copy's process id) waits for that copy to end. URLs
// of the application's own scheme among the arguments are what the system asks the application to
// open: a copy that hands over passes them to the running copy in place of the Settings request,
// as many as one notification carries, and says which it could not.

#include "app/ports/DistributedNotificationCenter.hpp"
#include "app/ports/NotificationMessage.hpp"
#include "app/ports/ProcessFacts.hpp"
#include "app/ports/RunningApplications.hpp"
#include "core/support/Duration.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::SingleInstance {

/// The notification's prefix when the bundle has no identifier.
inline constexpr std::string_view fallbackBundleIdentifier = "org.tallowmere.Kestrova";
inline constexpr std::string_view replacingArgument = "--replacing";

/// The name of the notification that asks the running copy for its Settings window: the bundle
/// identifier (or the fallback) followed by ".showSettings".
std::string showSettings(const BundleFacts& bundle);

/// The name of the notification that hands URLs to the running copy: the bundle identifier (or
/// the fallback) followed by ".openURLs".
std::string openURLs(const BundleFacts& bundle);

/// The names of the requests a running copy hears from later starts.
std::vector<std::string> requestNames(const BundleFacts& bundle);

/// The arguments that are URLs of the application's own scheme, in order.
std::vector<std::string> urlArguments(const std::vector<std::string>& arguments);

/// The process id after the first "--replacing": decimal, 32 bits, an optional sign. Nothing when
/// it is missing or malformed; later arguments are not searched.
std::optional<std::int32_t> replacedPID(const std::vector<std::string>& arguments);

/// The first running copy with this bundle identifier (the empty one when the bundle has none)
/// that is neither this process nor the one it replaces, and is not terminated.
std::optional<platform::RunningApplication> otherInstance(const ProcessFacts& process,
                                                          RunningApplications& applications);

/// What a copy that hands over asked of the running copy.
struct HandOver {
    /// The notification it posted; nothing when it was given links and none could be handed over.
    std::optional<NotificationMessage::Message> request{};
    /// The links it was given that it could not hand over, in order: those longer than a
    /// notification's text or holding a control character, and those beyond the most it carries.
    std::vector<std::string> leftOut{};
    bool operator==(const HandOver&) const = default;
};

/// What a start asks of the running copy: to open the links of the own scheme among the process's
/// arguments, as many as can travel, or, when there are none, to show the Settings window, carrying
/// the process's activation token when it has one that can travel, for the running copy to come to
/// the front with.
HandOver request(const ProcessFacts& process);

/// Hands over to the running copy: posts `request(process)`. Yielding activation is the caller's.
HandOver handOver(const ProcessFacts& process, DistributedNotificationCenter& notifications);

/// How a start settled whether it runs.
enum class Settled {
    /// It holds the lock, or no lock can be had here, and runs.
    runs,
    /// The running copy took its request, or it had none that could travel.
    handedOver,
    /// Another copy holds the lock but took no request all the while it was tried.
    unanswered,
};

enum class LockAttempt { taken, held, unavailable };

struct SettlePorts {
    /// Tries once to take the lock that makes this process the running copy, keeping it when taken.
    std::function<LockAttempt()> takeLock;
    DistributedNotificationCenter& notifications;
    /// Whether the copy with this id runs: one that registered, not any process given the id.
    std::function<bool(std::int32_t pid)> isRunning;
    /// The time since settling began, and a pause before the next try.
    std::function<Duration()> elapsed;
    std::function<void(Duration)> pause;
};

/// How long a start tries, while another copy holds the lock, to hand its request over (the holder
/// listens a moment after it takes the lock) or to take the lock once the copy it replaces ended.
inline constexpr Duration settlePatience = Duration::seconds(5);
inline constexpr Duration settleRetry = Duration::milliseconds(50);

/// Settles whether this process runs: when the lock is free it takes it and runs; while another
/// copy holds it, it posts `handed.request` until a copy takes it, except while the copy it
/// replaces still runs, which it waits for as long as it lives. Tries for `settlePatience` after
/// that.
Settled settle(const ProcessFacts& process, const HandOver& handed, const SettlePorts& ports);

/// What to tell on standard error about the links left out of `handOver`; empty when none was.
std::string leftOutNote(const HandOver& handOver);

/// Runs `handler` on the main thread whenever a second copy asks for the Settings window, for the
/// life of `center`, with the activation token the request carries.
void onShowSettingsRequest(DistributedNotificationCenter& center, const BundleFacts& bundle,
                           std::function<void(const std::optional<std::string>& activationToken)> handler);

/// Runs `handler` with the URLs on the main thread whenever a second copy hands some over, for
/// the life of `center`.
void onOpenURLsRequest(DistributedNotificationCenter& center, const BundleFacts& bundle,
                       std::function<void(const std::vector<std::string>& urls)> handler);

} // namespace kestrova::SingleInstance
