#pragma once

// Moving through Mail's message list and its focus: the list found and focused, arrow keys posted
// to Mail, rows selected and stepped to, the shown message opened, Mail's focused window's frame
// and Mail's own shortcuts. Keeps no state between calls. Runs on the engine's actions queue; the
// frame readers also run elsewhere, `cocoaFrame` only on the main thread.

#include "core/commands/AfterArchive.hpp"
#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/events/SyntheticKeys.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/events/EventServices.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova {

class MailFocus;
class MailPort;

namespace platform {
class Clock;
} // namespace platform

class ListNavigation {
public:
    using IsCancelled = std::function<bool()>;

    /// Everything referred to must outlive the navigation.
    struct Services {
        platform::Accessibility& ax;
        platform::Clock& clock;
        platform::EventServices& events;
        platform::Workspace& workspace;
        /// The engine's shared focus reader, with its message-list cache.
        MailFocus& focus;
    };

    /// Virtual key codes of the arrow keys posted to Mail.
    static constexpr std::uint16_t downArrow = 125;
    static constexpr std::uint16_t upArrow = 126;
    /// The flags of an arrow key with Option, for a step inside a conversation.
    static constexpr platform::EventFlags optionArrowFlags =
        SyntheticKeys::arrowKeyFlags | platform::EventFlag::option;
    /// The messaging time-out of every read and write of the actions, and of a press.
    static constexpr Duration readTimeout = AXTimings::readTimeout;

    explicit ListNavigation(Services services);

    std::optional<platform::AXElement> focusedWindow(std::int32_t pid) const;
    /// The application element of `pid` with the actions' messaging time-out.
    platform::AXElement application(std::int32_t pid) const;
    std::optional<platform::AXElement> messageList(std::int32_t pid, bool useCache) const;
    ActionResult focusMessageList(std::int32_t pid, bool useCache) const;
    bool waitForListFocus(std::int32_t pid) const;
    ActionResult openMessage(std::int32_t pid) const;
    ActionResult deselectAll(std::int32_t pid) const;
    /// Next or Previous: the arrow key, after focusing the list when it does not hold focus.
    ActionResult postArrow(Command command, CommandContext context, std::int32_t pid) const;
    ActionResult selectAll(CommandContext context, std::int32_t pid, MailPort& mail,
                           const IsCancelled& isCancelled) const;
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
    /// Posts a key-down and key-up pair of `keyCode` with `flags` to Mail; false when the pair
    /// could not be made.
    bool postKey(std::uint16_t keyCode, platform::EventFlags flags, std::int32_t pid) const;

private:
    bool focusIsInside(const platform::AXElement& element, std::int32_t pid) const;
    /// The list's "AXRows" count, or nothing.
    std::optional<std::int64_t> rowCount(const platform::AXElement& list) const;

    Services services_;
};

} // namespace kestrova
