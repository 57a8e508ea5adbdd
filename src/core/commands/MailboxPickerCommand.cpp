#include "core/commands/MailboxPickerCommand.hpp"

#include <cstdlib>

namespace kestrova {

Command command(MailboxPickerMode mode) {
    switch (mode) {
    case MailboxPickerMode::moveTo:
        return Command::moveTo;
    case MailboxPickerMode::copyTo:
        return Command::copyTo;
    case MailboxPickerMode::goTo:
        return Command::goToMailbox;
    }
    // Only a value cast from outside the enumeration gets here: a programming error.
    std::abort();
}

} // namespace kestrova
