#pragma once

// The simulated Mail's answers to the handlers of Unsubscribe & Block's script, called by Apple
// event as a compiled script's subroutines: who sent the selected messages with the user's own
// addresses, whom of some addresses the user wrote to, and who sent the messages selected now.

#include "platform/automation/AppleEvent.hpp"
#include "platform/automation/AppleScript.hpp"
#include "sim/mail/MailModel.hpp"

#include <optional>

namespace kestrova::sim::MailSenderScript {

/// The error of a handler Mail cannot answer, such as a viewer that is not there.
inline constexpr std::int64_t noSuchObject = -1728;
/// The error of an event the script has no handler for.
inline constexpr std::int64_t notUnderstood = -1708;
/// The error of a handler called with arguments it does not take.
inline constexpr std::int64_t badParameter = -50;

/// The answer to `event` in `state`; `now` in seconds since 1970 dates the Sent mailbox's cutoff,
/// and without it every sent message counts.
platform::AppleScriptReply answer(const MailState& state, const platform::AppleEvent& event,
                                  std::optional<double> now);

} // namespace kestrova::sim::MailSenderScript
