#pragma once

#include "core/commands/FailureReason.hpp"
#include "core/snooze/SnoozeClock.hpp"

#include <string>
#include <string_view>

namespace kestrova::SnoozeFormat {

/// Shown when a snooze leaves Mail's Remind Me dialog open for the user to finish.
inline constexpr std::string_view finishInMailToast = "Finish the date in Mail's dialog";
/// The dialog that opened is not Mail's Remind Me dialog as we know it.
inline constexpr FailureReason dialogNotRecognisedReason = FailureReason::snoozeDialogNotRecognized;
/// A field of the dialog holds a value of a type we do not expect.
inline constexpr FailureReason unexpectedValueTypeReason = FailureReason::snoozeUnexpectedValue;

/// `moment` (seconds since 1970) as a snooze-picker row shows it: the time alone today, weekday
/// and time within the coming six days, the long form otherwise.
std::string shortText(double moment, const SnoozeClock& clock);
/// Weekday, month and day (with the year when it is not the clock's year), then the time.
std::string longText(double moment, const SnoozeClock& clock);
/// "Snoozed until " and the short text.
std::string toast(double moment, const SnoozeClock& clock);

} // namespace kestrova::SnoozeFormat
