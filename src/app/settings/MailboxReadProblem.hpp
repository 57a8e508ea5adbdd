#pragma once

#include "app/settings/SettingsMailReads.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// Why a read of Mail's mailboxes answered no list; nothing for a list.
std::optional<std::string> mailboxReadProblem(const SettingsMailReads::Mailboxes& answer,
                                              bool accessibilityTrusted);

} // namespace kestrova
