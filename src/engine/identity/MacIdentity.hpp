#pragma once

// This machine's sync id, made once and kept in the sync ledger, and the stamps made with it. Whoever
// edits synced data stamps through here, whether or not sync is on, so that changes made while it
// is off still carry this machine's id once it is turned on.

#include "core/stamps/SyncStamp.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <string>
#include <string_view>

namespace kestrova::MacIdentity {

/// The user-defaults key of the sync ledger, which holds the id.
inline constexpr std::string_view ledgerKey = "KestrovaSyncLedger";

/// A new random id: a UUID string, upper-case hexadecimal with hyphens.
std::string newID();
/// The id kept in the ledger of `defaults`. When nothing at all is stored there, a new ledger is
/// stored so that this id stays; a stored ledger that cannot be read stays in place.
std::string macID(platform::UserDefaults& defaults);
/// The stamp of a change made here at `now` (seconds since 1970) to an item stamped `held` (nothing
/// for a new item), by `macID(defaults)`: later than `held` whatever this clock says, so that the
/// change wins over everything this machine has seen (`SyncClock::changeTime`).
SyncStamp stamp(const SyncStamp* held, double now, platform::UserDefaults& defaults);

} // namespace kestrova::MacIdentity
