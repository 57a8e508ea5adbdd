#pragma once

// Carries one mail-route Command out inside Mail: through Mail's menus (looked up by identifier,
// checked against Mail's own titles, pressed), through the message list's attributes and
// through arrow keys posted to Mail. Keeps no state between Commands: every `perform` makes a
// port of its own for the pid it is given and drops it when it returns. Runs on the engine's
// actions queue; the frame readers also run elsewhere, `cocoaFrame` only on the main thread.
// Its members are spread over several source files by topic.

#include "core/commands/AfterArchive.hpp"
#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/MailAccess.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailPort.hpp"
#include "platform/events/EventServices.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

class MailActions {
public:
    using IsCancelled = std::function<bool()>;
    using MakePort = std::function<std::shared_ptr<MailPort>(std::int32_t pid)>;

    /// What the actions reach Mail and the system through; everything referred to must outlive
    /// the actions.
    struct Services {
        MailAccess access;
        platform::EventServices& events;
        platform::Workspace& workspace;
        /// The engine's shared focus reader, with its message-list cache.
        MailFocus& focus;
        /// The engine's record of reply windows and the messages they answer.
        ComposeTies& ties;
        /// Send & Archive and the reading of a reply's original.
        ReplyWorkflows& workflows;
    };

    /// The look-up of a menu item: the item, or the failed result that ends the action.
    using LookUp = std::variant<MenuItem, ActionResultBox>;
    /// Whether the filing's mailbox can take the selection (false: it is there already), or the
    /// failed result that ends the filing.
    using MailboxCheck = std::variant<bool, ActionResultBox>;

    /// Virtual key codes of the arrow keys posted to Mail.
    static constexpr std::uint16_t downArrow = 125;
    static constexpr std::uint16_t upArrow = 126;
    /// The flags of an arrow key, and with Option for a step inside a conversation.
    static constexpr platform::EventFlags arrowFlags = 0xA00000;
    static constexpr platform::EventFlags optionArrowFlags = 0xA80000;
    /// The messaging time-out of every read and write of the actions, and of a press.
    static constexpr float readTimeout = AXTimings::readTimeout.inSecondsFloat();

    /// Without `makePort`, each Command gets a port over Accessibility for its pid.
    explicit MailActions(Services services, MakePort makePort = {});
    MailActions(const MailActions&) = delete;
    MailActions& operator=(const MailActions&) = delete;

    // Dispatcher and menu Commands.
    ActionResult perform(Command command, CommandContext context, std::int32_t pid,
                         const KestrovaSettings& settings, const std::optional<QuickFile>& quickFile,
                         int undoPresses, const IsCancelled& isCancelled);
    ActionResult pressMenuCommand(Command command, MailPort& mail, bool rowsReadable,
                                  const IsCancelled& isCancelled) const;
    ActionResult undo(int times, MailPort& mail, const IsCancelled& isCancelled) const;
    static LookUp lookUp(const MailMenuItemSpec& spec, MailPort& mail);
    static ActionResult pressEnabled(const MailMenuItemSpec& spec, MailPort& mail);
    static std::optional<ActionResult> probeFailure(Command command, MailPort& mail);
    static ActionResult result(PressOutcome outcome);
    ActionResult markFromCounterpart(Command command, const std::shared_ptr<MailNode>& counterpart,
                                     const MailMenuItemSpec& spec, MailString own, const MailStrings& strings,
                                     MailPort& mail, const IsCancelled& isCancelled) const;
    ActionResult replyLater(MailPort& mail, const KestrovaSettings& settings,
                            const IsCancelled& isCancelled) const;

    // List navigation, focus and Mail's shortcuts.
    std::optional<platform::AXElement> focusedWindow(std::int32_t pid) const;
    std::optional<platform::AXElement> messageList(std::int32_t pid, bool useCache) const;
    ActionResult focusMessageList(std::int32_t pid, bool useCache) const;
    bool waitForListFocus(std::int32_t pid) const;
    bool focusIsInside(const platform::AXElement& element, std::int32_t pid) const;
    ActionResult openMessage(std::int32_t pid) const;
    ActionResult deselectAll(std::int32_t pid) const;
    ActionResult stepInConversation(std::uint16_t keyCode, CommandContext context, std::int32_t pid) const;
    ActionResult archiveThenPrevious(CommandContext context, std::int32_t pid, MailPort& mail,
                                     const IsCancelled& isCancelled) const;
    bool step(AfterArchiveMove move, const platform::AXElement& list, std::int32_t pid) const;
    bool select(int row, const platform::AXElement& list, std::int32_t pid) const;
    /// The frame of Mail's focused window as Accessibility reports it (origin at the top left of
    /// the primary screen); nothing when the window, its position or its size cannot be read.
    /// Runs on any thread.
    std::optional<platform::AXRect> focusedWindowAXFrame(std::int32_t pid) const;
    /// An Accessibility frame in the application framework's coordinates (origin at the bottom
    /// left of the primary screen, the first of `screens`); nothing without a screen. The caller
    /// reads the screens on the main thread.
    static std::optional<platform::AXRect> cocoaFrame(const platform::AXRect& frame,
                                                      const std::vector<platform::ScreenFrame>& screens);
    ActionResult mailShortcuts(std::int32_t pid, const IsCancelled& isCancelled) const;

    // Go-to and filing.
    ActionResult goTo(Command command, std::int32_t pid, MailPort& mail,
                      const IsCancelled& isCancelled) const;
    ActionResult selectSidebarRow(const std::string& name, std::int32_t pid) const;
    ActionResult goToArchive(std::int32_t pid, MailPort& mail,
                             const std::optional<std::vector<std::string>>& chosen,
                             const IsCancelled& isCancelled) const;
    std::vector<std::optional<std::string>> selectionAccountLabels(std::int32_t pid) const;
    ActionResult goToReplyLater(FlagColor color, std::int32_t pid, MailPort& mail,
                                const IsCancelled& isCancelled) const;
    ActionResult file(const QuickFile& quickFile, MailPort& mail, bool rowsReadable,
                      const IsCancelled& isCancelled) const;
    static MailboxCheck findMailbox(const QuickFile& quickFile, MailPort& mail);

    MailFocus& focus() const { return services_.focus; }
    ReplyWorkflows& workflows() const { return services_.workflows; }

    /// A port over Mail's process `pid`.
    std::shared_ptr<MailPort> makePort(std::int32_t pid) const { return makePort_(pid); }
    /// Posts a key-down and key-up pair of `keyCode` with `flags` to Mail; false when the pair
    /// could not be made.
    bool postKey(std::uint16_t keyCode, platform::EventFlags flags, std::int32_t pid) const;

private:
    ActionResult postArrow(Command command, CommandContext context, std::int32_t pid) const;
    ActionResult selectAll(CommandContext context, std::int32_t pid, MailPort& mail,
                           const IsCancelled& isCancelled) const;
    /// The application element of `pid` with the actions' messaging time-out.
    platform::AXElement application(std::int32_t pid) const;
    /// The list's "AXRows" count, or nothing.
    std::optional<std::int64_t> rowCount(const platform::AXElement& list) const;
    /// Puts keyboard focus on the shown mailbox's list after a go-to, best effort.
    void focusShownList(std::int32_t pid) const;
    /// Presses the favourite-mailbox submenu's item named `name`; nothing when the sidebar is to
    /// be used instead (no such item, or Mail says it is off).
    std::optional<ActionResult> pressFavorite(const platform::AXElement& favorites,
                                              const std::string& name) const;
    std::optional<std::string> accountLabel(const platform::AXElement& row, double deadline) const;
    ActionResult pressMark(Command command, const MenuItem& item, const MailMenuItemSpec& spec,
                           const MailStrings& strings, MailPort& mail, bool rowsReadable,
                           const IsCancelled& isCancelled) const;
    ActionResult pressWithStrings(Command command, const MenuItem& item, const MailMenuItemSpec& spec,
                                  const MailStrings& strings, MailPort& mail, bool rowsReadable,
                                  const IsCancelled& isCancelled) const;

    Services services_;
    MakePort makePort_;
};

} // namespace kestrova
