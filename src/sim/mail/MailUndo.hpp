#pragma once

// Mail's Undo as the simulated Mail keeps it: each change a person asks for registers one step
// holding only what that change did, so that taking it back leaves every other change standing,
// and Mail selects again what was selected when the change was asked for.

#include "sim/mail/MailModel.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::sim::MailUndo {

/// Registers the change from `before` (the messages as they were, which the change edited in place
/// or added to) to `state`'s messages as one step titled `title`, which the Undo item then names.
void registerStep(MailState& state, std::string title, const std::vector<MailMessage>& before,
                  std::optional<MailWindowId> viewer, std::vector<std::string> selection);

/// The last step registered, which leaves the list; nothing when there is none.
std::optional<MailUndoStep> takeLast(MailState& state);

/// Puts back what `step` changed and selects again the rows its viewer had selected that the list
/// still shows.
void takeBack(MailState& state, const MailUndoStep& step);

} // namespace kestrova::sim::MailUndo
