#pragma once

#include "core/mail/ComposeWindowFacts.hpp"

#include <optional>

namespace kestrova::ComposeSend {

/// Whether the send chord applies to the window in front: a standard window known to hold no
/// message list, nothing modal open, and Mail's Send item enabled.
bool shouldSend(const std::optional<ComposeWindowFacts>& facts);
/// Whether the send-and-archive chord applies: `shouldSend`, and the window is a reply or forward
/// (tied to the message it answers, or its subject starts with a reply or forward prefix).
bool shouldSendAndArchive(const std::optional<ComposeWindowFacts>& facts);

} // namespace kestrova::ComposeSend
