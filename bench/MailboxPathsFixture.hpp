#pragma once

// The committed fixture bench/data/mailbox-paths.txt: 2000 mailbox display paths (titles joined
// with a tab), then one line per Command title.

#include "core/mail/MailboxEntry.hpp"

#include <string>
#include <vector>

namespace kestrova::bench {

/// Every line, the titles joined with one blank as the matchers see a path.
const std::vector<std::string>& fixtureTexts();
/// The mailbox lines as entries whose display path is the line's titles.
const std::vector<MailboxEntry>& fixtureMailboxes();

} // namespace kestrova::bench
