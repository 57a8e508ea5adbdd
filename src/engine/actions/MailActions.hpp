#pragma once

// Carries one mail-route Command out inside Mail: hands it to the menu Commands, the list
// navigation, the go-to or the filing, or to the reply workflows. Keeps no state between Commands:
// every `perform` makes a port of its own for the pid it is given and drops it when it returns.
// Runs on the engine's actions queue; the frame reader also runs elsewhere.

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/ListNavigation.hpp"
#include "engine/actions/MailboxGoTo.hpp"
#include "engine/mail/MailAccess.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class ComposeTies;
class MailFocus;
class MailPort;
class ReplyWorkflows;
struct KestrovaSettings;
struct QuickFile;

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

    /// Without `makePort`, each Command gets a port over Accessibility for its pid.
    explicit MailActions(Services services, MakePort makePort = {});
    MailActions(const MailActions&) = delete;
    MailActions& operator=(const MailActions&) = delete;

    ActionResult perform(Command command, CommandContext context, std::int32_t pid,
                         const KestrovaSettings& settings, const std::optional<QuickFile>& quickFile,
                         int undoPresses, const IsCancelled& isCancelled);
    /// The frame of Mail's focused window as Accessibility reports it; see `ListNavigation`.
    std::optional<platform::AXRect> focusedWindowAXFrame(std::int32_t pid) const {
        return navigation_.focusedWindowAXFrame(pid);
    }

    const ListNavigation& navigation() const { return navigation_; }
    ReplyWorkflows& workflows() const { return workflows_; }
    /// A port over Mail's process `pid`.
    std::shared_ptr<MailPort> makePort(std::int32_t pid) const { return makePort_(pid); }

private:
    ReplyWorkflows& workflows_;
    MakePort makePort_;
    ListNavigation navigation_;
    MailboxGoTo goTo_;
};

} // namespace kestrova
