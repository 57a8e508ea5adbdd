#pragma once

// Send & Archive inside Mail: works out the message the focused reply answers, presses Send,
// watches the compose window close, brings the window that holds the original to the front and
// presses Archive there, but only while that window still shows the original. It never selects a
// row. Also records, when a reply starts, which message it answers. Runs on the engine's actions
// queue, sleeping that thread between polls, always against an absolute deadline; keeps no state
// between runs.

#include "core/commands/FailureReason.hpp"
#include "core/commands/NotArchivedReason.hpp"
#include "core/mail/MessageRowFacts.hpp"
#include "core/mail/SubjectPrefixes.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/mail/MailAccess.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailPort.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

class SendAndArchiveWork final : public ReplyWorkflows {
public:
    using IsCancelled = std::function<bool()>;

    /// The failure of a compose window that did not close after Send.
    static constexpr FailureReason stayedOpenReason = FailureReason::composeWindowStayedOpen;

    /// Finding the viewer's list, its selected rows and the reply's headers before Send: this long
    /// from the start in all, the list search never less than `gatherListFloor`.
    static constexpr Duration gatherSpan = Duration::seconds(1.0);
    static constexpr Duration gatherListFloor = Duration::seconds(0.1);
    /// Waiting for the viewer or the message window to become Mail's focused window.
    static constexpr Duration focusSpan = Duration::seconds(1.0);
    static constexpr Duration focusPollInterval = Duration::seconds(0.05);
    /// Waiting for Archive to be found enabled.
    static constexpr Duration archiveEnabledSpan = Duration::seconds(3.0);
    static constexpr Duration archivePollInterval = Duration::seconds(0.05);
    /// The viewer's list search while archiving, and its selected rows from before that search.
    static constexpr Duration archiveListBudget = Duration::seconds(0.5);
    static constexpr Duration archiveRowsSpan = Duration::seconds(1.0);
    /// When a reply starts: the selected row, and the search of each window's list.
    static constexpr Duration originalRowSpan = Duration::seconds(0.3);
    static constexpr Duration originalListBudget = Duration::seconds(0.15);
    /// Mail's windows looked at for the viewer behind a message window.
    static constexpr int maxWindows = 20;

    /// `focus` is the engine's shared one; it and everything `access` refers to must outlive the work.
    SendAndArchiveWork(MailAccess access, MailFocus& focus);

    ActionResult sendAndArchive(MailPort& mail, const IsCancelled& isCancelled) override;
    std::optional<TiedOriginal> selectedOriginal(std::int32_t pid) override;
    bool windowAnswers(const std::optional<std::string>& title, const MessageRowFacts& original,
                       const SubjectPrefixes& prefixes) override;

    /// The first of `candidates` that became Mail's focused window within `focusSpan`, or null.
    static std::shared_ptr<MailNode>
    waitForFocusedWindow(const std::vector<std::shared_ptr<MailNode>>& candidates, MailPort& mail);
    /// Whether Archive was found enabled within `archiveEnabledSpan`; false once cancelled.
    static bool waitForArchiveEnabled(MailPort& mail, const IsCancelled& isCancelled);

private:
    /// Archives `original` after Send; the reason it was not archived, or nothing when it was.
    /// `recordedRow` is the row found selected before Send, `messageWindow` the window the reply
    /// was started from when that was not the viewer.
    static std::optional<NotArchivedReason>
    archive(const MessageRowFacts& original, const std::shared_ptr<MailNode>& recordedRow,
            const std::shared_ptr<MailNode>& viewer, const std::shared_ptr<MailNode>& messageWindow,
            MailPort& mail, const std::optional<SubjectPrefixes>& prefixes, const IsCancelled& isCancelled);
    /// The facts of the only selected row of `list` when its subject was read; else nothing.
    std::optional<MessageRowFacts> oneSelected(const platform::AXElement& list);
    std::optional<platform::AXElement> messageList(const platform::AXElement& window);

    MailAccess access_;
    MailFocus& focus_;
};

} // namespace kestrova
