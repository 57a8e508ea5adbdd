#pragma once

// This machine's sync id, made once and kept in the sync ledger, and the stamps made with it. Whoever
// edits synced data stamps through here, whether or not sync is on, so that changes made while it
// is off still carry this machine's id once it is turned on. The id is tied to the machine and user
// it was made for: a settings file copied to another (a restored backup, a copied home folder)
// would otherwise give two machines one id, and both would write the same files.

#include "core/stamps/SyncStamp.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/system/MachineUser.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::MacIdentity {

/// The user-defaults key of the sync ledger, which holds the id.
inline constexpr std::string_view ledgerKey = "KestrovaSyncLedger";

/// The user-defaults key of the digest of the machine and user the id was made for, kept beside it.
inline constexpr std::string_view machineKey = "KestrovaSyncMachine";

/// The user-defaults key set once the store told that another machine writes under the id, so that
/// the next start makes a new one: two machines that shared an id before it was tied to either keep
/// sharing it when each ties it to itself.
inline constexpr std::string_view sharedKey = "KestrovaSyncIDShared";

/// A new random id: a UUID string, upper-case hexadecimal with hyphens.
std::string newID();
/// The id kept in the ledger of `defaults`. When nothing at all is stored there, a new ledger is
/// stored so that this id stays; a stored ledger that cannot be read stays in place.
std::string macID(platform::UserDefaults& defaults);
/// Run at start, before anything reads the id: when the id was made for another machine or user
/// than `machine` says, or another machine was found writing under it, a new one takes its place
/// (the ledger's stamps stay) and `log` is told; an id made before it was tied to anything is tied
/// to this machine and user. Where the machine has no id to read, the id stays as it is unless
/// another machine writes under it. The line told names the former id's folder in `cloudFolder`,
/// the folder machines sync through, and says when it may go: no machine can tell that none still
/// writes there (the one the settings came from, another that shared the id), so it is left as it is.
void bindToMachine(platform::UserDefaults& defaults, const platform::MachineUser& machine,
                   platform::SystemLog& log, const std::optional<std::filesystem::path>& cloudFolder);
/// Notes that another machine writes under the id, for the next start to make a new one; false
/// when it could not be saved.
bool noteShared(platform::UserDefaults& defaults);
/// The stamp of a change made here at `now` (seconds since 1970) to an item stamped `held` (nothing
/// for a new item), by `macID(defaults)`: later than `held` whatever this clock says, so that the
/// change wins over everything this machine has seen (`SyncClock::changeTime`), by the time passed
/// since the ledger took `held` when it was ahead of the clock. A stamp ahead of the clock is noted
/// in the ledger as taken now.
SyncStamp stamp(const SyncStamp* held, double now, platform::UserDefaults& defaults);

} // namespace kestrova::MacIdentity
