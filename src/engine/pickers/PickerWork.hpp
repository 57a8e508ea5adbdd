#pragma once

// The Mail side of a picker: reads what a picker offers (the Move to and Copy to menus, the
// sidebar, whether Remind Me can be used) and turns every read and every action on a pick into
// the values a picker session reports. Reads run on the picks queue; the rest is pure.

#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/mail/MailboxSidebarRow.hpp"
#include "engine/mail/MailboxSource.hpp"
#include "engine/mail/SnoozeDialog.hpp"
#include "engine/pickers/Pick.hpp"
#include "engine/pickers/PickResult.hpp"
#include "engine/pickers/PickerKind.hpp"
#include "engine/pickers/PickerLoad.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova::PickerWork {

/// What the reads of Mail go through.
struct Ports {
    platform::Accessibility& ax;
    platform::Clock& clock;
    /// Mail's calibrated strings, for the Remind Me check.
    SnoozeDialog::StringsOf strings;
};

/// How long the sidebar rows of a go-to list may take to read.
inline constexpr Duration sidebarRowsSpan = Duration::seconds(1.0);

/// The content of the picker of `kind`, read from Mail, or the failure that closes it.
PickerLoad load(const PickerKind& kind, std::int32_t pid, const Ports& ports);

/// The Move to or Copy to picker's content from a read of that menu.
PickerLoad loaded(const MailboxSource::MenuRead& read, MailboxPickerMode mode);
/// The go-to picker's content: the Move to menu's mailboxes merged with the sidebar's rows.
PickerLoad goToLoaded(const MailboxSource::MenuRead& menu, const std::vector<MailboxSidebarRow>& sidebar);
PickerLoad snoozeLoaded(SnoozeDialog::Availability availability);

/// Whether a pick can be acted on by a session of `kind`.
bool matches(const Pick& pick, const PickerKind& kind);

/// The result of a press or go-to for a picked mailbox.
PickResult acted(const MailboxSource::Result& result, MailboxPickerMode mode, const MailboxEntry& entry);
/// The result of a snooze; `target` in seconds since 1970, absent for a date left to the user.
PickResult acted(const SnoozeDialog::Outcome& outcome, std::optional<double> target);
/// The result reported when the work on `pick` outlived its watchdog.
PickResult timedOut(const Pick& pick);

} // namespace kestrova::PickerWork
