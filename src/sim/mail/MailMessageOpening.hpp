#pragma once

// What Mail does when it is asked to open one of its messages by its message URL: the viewer in
// front shows the message's mailbox with that message alone selected, and comes to the front with
// its message list focused.

#include "sim/mail/MailModel.hpp"

#include <string>

namespace kestrova::sim::MailMessageOpening {

/// Shows the message with this Message-ID (angle brackets included, as Mail stores it). False,
/// and nothing changes, when Mail does not run, has no viewer or holds no such message.
bool open(MailModel& model, const std::string& messageId);

} // namespace kestrova::sim::MailMessageOpening
