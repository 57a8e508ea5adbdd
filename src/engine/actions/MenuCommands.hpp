#pragma once

// Mail's menu Commands: an item looked up by identifier, checked against Mail's own titles and
// pressed; the marks that go through their counterpart item, repeated Undo and Reply Later. Works
// only through the port of the Command it serves and keeps no state, so it is a set of functions.

#include "core/commands/Command.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/mail/MailPort.hpp"

#include <functional>
#include <variant>

namespace kestrova {

struct KestrovaSettings;

namespace MenuCommands {

using IsCancelled = std::function<bool()>;
/// The look-up of a menu item: the item, or the failed result that ends the action.
using LookUp = std::variant<MenuItem, ActionFailure>;

/// Presses the menu item of `command` once its checks pass; `rowsReadable` says whether the
/// selected rows can tell a mark that is done already.
ActionResult pressMenuCommand(Command command, MailPort& mail, bool rowsReadable,
                              const IsCancelled& isCancelled);
/// Presses Undo `times` times, and at least once; each press waits a moment for Mail to enable
/// Undo.
ActionResult undo(int times, MailPort& mail, const IsCancelled& isCancelled);
/// Flags the selection with the Reply Later colour and archives it when the settings ask to.
ActionResult replyLater(MailPort& mail, const KestrovaSettings& settings, const IsCancelled& isCancelled);
LookUp lookUp(const MailMenuItemSpec& spec, MailPort& mail);
/// Presses the item of `spec` unless Mail says it is disabled.
ActionResult pressEnabled(const MailMenuItemSpec& spec, MailPort& mail);
/// A press's outcome as an action's result.
ActionResult result(PressOutcome outcome);

} // namespace MenuCommands

} // namespace kestrova
