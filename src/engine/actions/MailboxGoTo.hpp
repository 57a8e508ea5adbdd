#pragma once

// Going to a mailbox in Mail: one of Mail's own through the favourite-mailbox menu or the sidebar,
// the selected messages' Archive, and the Reply Later colour under Flagged; the shown list gets
// keyboard focus afterwards. Keeps no state between calls. Runs on the engine's actions queue.

#include "core/commands/Command.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/support/AbsoluteTime.hpp"
#include "engine/actions/ActionResult.hpp"
#include "platform/ax/Accessibility.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ListNavigation;
class MailFocus;
class MailPort;

namespace platform {
class Clock;
} // namespace platform

class MailboxGoTo {
public:
    using IsCancelled = std::function<bool()>;

    /// Everything referred to must outlive the go-to.
    struct Services {
        platform::Accessibility& ax;
        platform::Clock& clock;
        /// The engine's shared focus reader, with its message-list cache.
        MailFocus& focus;
        /// Finds Mail's windows and lists, and focuses the shown list.
        const ListNavigation& navigation;
    };

    explicit MailboxGoTo(Services services);

    /// Go to Inbox, Flagged, Sent, Drafts or Remind Me.
    ActionResult goTo(Command command, std::int32_t pid, MailPort& mail,
                      const IsCancelled& isCancelled) const;
    /// `chosen` names the Archive mailbox to use when the selection names no account.
    ActionResult goToArchive(std::int32_t pid, MailPort& mail,
                             const std::optional<std::vector<std::string>>& chosen,
                             const IsCancelled& isCancelled) const;
    ActionResult goToReplyLater(FlagColor color, std::int32_t pid, MailPort& mail,
                                const IsCancelled& isCancelled) const;
    /// The mailbox label of each selected row of the shown list, nothing where it was not read.
    std::vector<std::optional<std::string>> selectionAccountLabels(std::int32_t pid) const;

private:
    ActionResult selectSidebarRow(const std::string& name, std::int32_t pid) const;
    /// Puts keyboard focus on the shown mailbox's list after a go-to, best effort.
    void focusShownList(std::int32_t pid) const;
    /// Presses the favourite-mailbox submenu's item named `name`; nothing when the sidebar is to
    /// be used instead (no such item, or Mail says it is off).
    std::optional<ActionResult> pressFavorite(const platform::AXElement& favorites,
                                              const std::string& name) const;
    std::optional<std::string> accountLabel(const platform::AXElement& row, AbsoluteTime deadline) const;

    Services services_;
};

} // namespace kestrova
