/*
 * Turns the archive mailbox model into the plain values its section draws; a read under way both
 * shows the spinner and disables the choose button.
 */
#include "app/settings/ArchiveMailboxState.hpp"

#include "app/settings/ArchiveMailboxModel.hpp"
#include "app/settings/SettingsModel.hpp"
#include "core/panes/BehaviorNotes.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace kestrova {

ArchiveMailboxState ArchiveMailboxState::of(const ArchiveMailboxModel& model) {
    // "None" stands only for an absent optional; a stored empty list would give an empty subtitle
    // with Clear still shown.
    const std::optional<std::vector<std::string>>& stored = model.settings().settings().archiveMailbox;
    return {.footer = BehaviorNotes::archiveMailbox(model.settings().keymap()),
            .subtitle = stored ? pathText(*stored) : "None",
            .spinner = model.readingMailboxes(),
            .showsClear = stored.has_value(),
            .chooseEnabled = !model.readingMailboxes(),
            .message = model.mailboxMessage(),
            .chooser = model.mailboxes()};
}

std::string pathText(const std::vector<std::string>& titles) {
    // The separator goes only between titles, so a single title stands alone.
    return fmt::format("{}", fmt::join(titles, " › "));
}

} // namespace kestrova
