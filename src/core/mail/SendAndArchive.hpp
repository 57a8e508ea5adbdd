#pragma once

// Send & Archive's decisions: which message-list row a reply answers, whether a compose window
// answers a row, whether a message window shows one, whether the row selected now is still the
// original, and how long a compose window is watched after Send. Mail's texts come in as values;
// time and sleep come in as functions.

#include "core/mail/ComposeHeaders.hpp"
#include "core/mail/MessageRowFacts.hpp"
#include "core/mail/SubjectPrefixes.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::SendAndArchive {

/// One look at the compose window after Send.
enum class CloseLook {
    open,
    /// The window shows a sheet, or Mail's focused window is another, modal one.
    sheet,
    /// The window no longer exists.
    gone,
};

/// How the watch of the compose window after Send ended.
enum class [[nodiscard]] CloseOutcome{closed, stayedOpen, cancelled};

enum class ArchivePlan {
    /// The single selected row is the original: Archive may be pressed.
    archiveSelection,
    notFound,
};

/// Seconds a compose window has to close after Send, and between two looks at it.
inline constexpr double closeTimeout = 5.0;
inline constexpr double closePollInterval = 0.05;

/// The Command's success toast; the toast of a send whose original stayed unarchived, whatever
/// the reason; and the failure toast of a compose window that stayed open after Send.
inline constexpr std::string_view archivedToast = "Sent and archived";
inline constexpr std::string_view notFoundToast = "Sent. Couldn't find the original to archive.";
inline constexpr std::string_view notArchivedToast = "Not sent yet. Not archived.";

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

/// Whether two subjects agree once their prefixes are stripped, whatever the case; never for a
/// first subject that strips to nothing.
bool sameSubject(std::string_view first, std::string_view second, const SubjectPrefixes& prefixes);

/// The row a reply answers: its tie when it has one; otherwise the single selected row when the
/// reply's subject has a prefix, the subjects agree and the reply goes to the row's sender.
std::optional<MessageRowFacts> original(const std::optional<MessageRowFacts>& tie,
                                        const std::optional<std::vector<MessageRowFacts>>& selection,
                                        const ComposeHeaders& reply,
                                        const std::optional<SubjectPrefixes>& prefixes);

/// Whether a compose window titled `title` is a reply or forward of `original`.
bool windowAnswers(const std::optional<std::string>& title, const MessageRowFacts& original,
                   const SubjectPrefixes& prefixes);

/// Whether a message window titled `title` shows `row`: the title is the row's subject, alone or
/// followed by a space and something that is neither a letter nor a number ("Lunch — Inbox").
bool messageWindowShows(const std::optional<std::string>& title, const MessageRowFacts& row);

/// Whether `row` is still `original`: the same subject, and either the very element recorded
/// before or the same sender and date. Without prefixes, subjects compare exactly once folded.
bool isOriginal(const MessageRowFacts& row, const MessageRowFacts& original, bool sameElement,
                const std::optional<SubjectPrefixes>& prefixes);

/// Whether Archive may be pressed on the selection: exactly one selected row, and it is the original.
ArchivePlan plan(const MessageRowFacts& original, const std::optional<std::vector<MessageRowFacts>>& selected,
                 bool selectedIsRecordedRow, const std::optional<SubjectPrefixes>& prefixes);

/// Looks at the compose window until it is gone, shows a sheet, `closeTimeout` passed since the
/// start or the Command is cancelled; cancellation is tested before every look.
CloseOutcome watchClose(const std::function<double()>& now, const std::function<void(double seconds)>& sleep,
                        const std::function<bool()>& isCancelled, const std::function<CloseLook()>& look);

} // namespace kestrova::SendAndArchive
