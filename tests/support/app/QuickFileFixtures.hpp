#pragma once

#include "core/filing/QuickFile.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/mail/MailboxEntry.hpp"

#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

/// A mailbox at the given path, as the Quick Filing pane lists it.
inline MailboxEntry entry(std::vector<std::string> path) {
    return MailboxEntry(std::move(path), {0});
}

inline QuickFile quickFile(std::string id, std::string mailbox, std::string key, double created) {
    QuickFile made;
    made.id = std::move(id);
    made.mailbox = {std::move(mailbox)};
    made.key = KeyBinding::key(key);
    made.created = created;
    return made;
}

} // namespace kestrova::fixtures
