#pragma once

// Keeps the free text a crash recorded out of the diagnostics report. Allow-list: a message
// survives only as one of a few fixed runtime messages, or as a recognisably safe head and a
// known marker; everything else becomes "(hidden)". The structure of a report (frames, images,
// thread states, the keys of a JSON report) passes unchanged. Every input is untrusted.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kestrova::CrashReportRedaction {

/// What replaces withheld text.
inline constexpr std::string_view hidden = "(hidden)";

/// Whole messages that are kept as they are (exact comparison after trimming).
const std::set<std::string, std::less<>>& fixedMessages();

/// The markers that end a message's head, in the order that breaks ties.
inline constexpr std::array<std::string_view, 7> messageMarkers{
    "reason: ",     "Fatal error: ",        "Precondition failed: ", "Assertion failed: ",
    "Fatal error:", "Precondition failed:", "Assertion failed:",
};

/// The report with its free text redacted: the two-part JSON form when it is one, else the plain
/// form.
std::string redact(std::string_view text);

/// The two-part JSON form (a one-line header object, then a body object) with the texts under
/// "asi" redacted and the body written again, pretty-printed with sorted keys. Nothing when the
/// text is not in that form. A body cut short or damaged after a header gives the header and
/// "(hidden)", so its texts never fall through to the plain form unredacted.
std::optional<std::string> redactIPS(std::string_view text);

/// The plain form with each "Application Specific Information:" block redacted line by line.
std::string redactText(std::string_view text);

/// One free-text message: a fixed message, or a safe head with its marker and a fixed message,
/// or what of that may be shown followed by "(hidden)".
std::string redactMessage(std::string_view message);

} // namespace kestrova::CrashReportRedaction
