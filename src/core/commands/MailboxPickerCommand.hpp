#pragma once

#include "core/commands/Command.hpp"
#include "core/mail/MailboxList.hpp"

namespace kestrova {

/// The Command a picker of this mode carries out.
Command command(MailboxPickerMode mode);

} // namespace kestrova
