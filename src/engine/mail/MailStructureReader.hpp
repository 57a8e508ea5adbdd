#pragma once

// A bounded copy of the tree of Mail's focused window, with a focus snapshot and a second look at
// who claims keyboard focus, for the structure dump. Only roles, subroles, identifiers and child
// counts are read: no title, value or description, so none of the user's mail can reach the dump.
// Keeps no state; runs on the calling thread; never throws.

#include "core/diagnostics/MailStructureReading.hpp"
#include "engine/mail/MailFocus.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>

namespace kestrova::MailStructureReader {

inline constexpr Duration walkSpan = Duration::seconds(8.0);
inline constexpr int maxNodes = 3000;
/// The window is depth 0; children are read down to depth 13.
inline constexpr int maxDepth = 14;
inline constexpr int maxChildren = 60;
inline constexpr int maxAncestors = 40;
inline constexpr Duration listSearchBudget = Duration::seconds(1.0);

/// Reads with a fresh `MailFocus`, whose list cache is empty.
MailStructureReading read(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid);
/// Reads with `focus`, such as the engine's own.
MailStructureReading read(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid,
                          MailFocus& focus);

} // namespace kestrova::MailStructureReader
