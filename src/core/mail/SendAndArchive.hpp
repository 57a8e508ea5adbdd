#pragma once

// Mail's identifiers that Send & Archive reads a compose window and a message-list row by, and
// what one look at a compose window after Send can tell.

#include <set>
#include <string>
#include <string_view>

namespace kestrova::SendAndArchive {

/// One look at the compose window after Send.
enum class CloseLook {
    open,
    /// The window shows a sheet, or Mail's focused window is another, modal one.
    sheet,
    /// The window no longer exists.
    gone,
};

inline constexpr std::string_view senderLabelIdentifier = "Mail.messageList.cell.view.addressLabel";
inline constexpr std::string_view subjectLabelIdentifier = "Mail.messageList.cell.view.subjectLabel";
inline constexpr std::string_view dateLabelIdentifier = "Mail.messageList.cell.view.dateLabel";
inline constexpr std::string_view toFieldIdentifier = "Mail.toField";
inline constexpr std::string_view ccFieldIdentifier = "Mail.ccField";
inline constexpr std::string_view subjectFieldIdentifier = "Mail.subjectField";
/// The subrole of one recipient token inside the To or Cc field.
inline constexpr std::string_view recipientTokenSubrole = "AXTextAttachment";

/// The three row labels, what the row reader collects.
const std::set<std::string>& rowLabelIdentifiers();

} // namespace kestrova::SendAndArchive
