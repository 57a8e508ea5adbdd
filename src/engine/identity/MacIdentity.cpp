/*
 * Makes, keeps and replaces the id under which this machine syncs, and stamps changes with it. The
 * state lives in the user defaults: each function reads its entries afresh, works on local copies
 * and stores what changed. `bindToMachine` has to run before `macID` or `stamp`, since it may swap
 * the id that both take from the ledger. `noteShared` only leaves a flag, which the next
 * `bindToMachine` acts on.
 */
#include "engine/identity/MacIdentity.hpp"

#include "core/stamps/SyncClock.hpp"
#include "core/support/Digest.hpp"
#include "core/sync/SyncLedger.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/system/Uuid.hpp"

#include <atomic>
#include <cstdint>
#include <fmt/format.h>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::MacIdentity {

std::string newID() {
    if (auto uuid = platform::newUuid()) {
        return *uuid;
    }
    // Only when the kernel gives no random bytes: still unique within this process.
    static std::atomic<std::uint64_t> counter = 0;
    // Counts up before formatting, so the first id ends in 000000000001 and the tenth in
    // 00000000000A. The atomic counter keeps two threads from getting the same number.
    return fmt::format("00000000-0000-4000-8000-{:012X}", ++counter);
}

std::string macID(platform::UserDefaults& defaults) {
    const std::string key(ledgerKey);
    const std::optional<PropertyList> stored = defaults.value(key);
    const SyncLedger ledger = SyncLedger::fromPropertyList(stored, newID);
    // Tests for a missing entry, not for an unreadable one, so a ledger that does not parse is not
    // overwritten here.
    if (!stored) {
        defaults.setValue(key, ledger.propertyList());
    }
    return ledger.macID;
}

void bindToMachine(platform::UserDefaults& defaults, const platform::MachineUser& machine,
                   platform::SystemLog& log, const std::optional<std::filesystem::path>& cloudFolder) {
    const std::optional<std::string> machineID = machine.machineID();
    const std::optional<PropertyList> sharedNote = defaults.value(std::string(sharedKey));
    const bool shared = sharedNote && sharedNote->boolean() == true;
    if (!machineID && !shared) {
        return;
    }
    const std::string key(machineKey);
    PropertyList::Dictionary values;
    if (machineID) {
        // The line feed keeps the two parts apart: without it, machine `A1` with user 23 and
        // machine `A12` with user 3 would both digest `A123`.
        const std::string made = Digest::of(fmt::format("{}\n{}", *machineID, machine.userID()));
        const std::optional<PropertyList> stored = defaults.value(key);
        if (stored && stored->string() && *stored->string() == made && !shared) {
            return;
        }
        if (!stored && !shared) {
            // Made here, or by a version that tied it to nothing: it is this machine's from now on.
            macID(defaults);
            // `macID` was called for its effect of storing a ledger when there was none. A stop
            // between the two writes leaves an untied id, which the next start ties in this same
            // branch.
            defaults.setValue(key, made);
            return;
        }
        values.emplace(key, made);
    }
    const std::optional<PropertyList> ledger = defaults.value(std::string(ledgerKey));
    const PropertyList::Dictionary* form = ledger ? ledger->dictionary() : nullptr;
    const std::vector<std::string> noted{std::string(sharedKey)};
    if (!form) {
        // No id is kept to take over; the next one made is this machine's.
        defaults.setValues(values, noted);
        return;
    }
    // Changes a copy of the raw dictionary, so entries other than `mac` are carried over as
    // stored. `former` points into `ledger`, not into this copy, so replacing the id leaves it
    // valid.
    PropertyList::Dictionary renamed = *form;
    const PropertyList* mac = ledger->find("mac");
    const std::string* former = mac ? mac->string() : nullptr;
    const std::optional<std::string> formerFolder =
        former ? platform::DirectoryCloudStore::folderName(*former) : std::nullopt;
    renamed.insert_or_assign("mac", newID());
    values.insert_or_assign(std::string(ledgerKey), std::move(renamed));
    // The new id and the digest go out in one call, so that neither is saved by a separate step.
    // After a failure nothing is logged, as the line would tell of a change that was not kept.
    if (!defaults.setValues(values, noted)) {
        return;
    }
    std::string line =
        shared ? "Kestrova: another machine was found syncing under this machine's id; this machine "
                 "now syncs under an id of its own."
               : "Kestrova: these settings were made for another machine or user (a copy or a "
                 "restored backup); this machine now syncs under an id of its own.";
    if (cloudFolder && formerFolder) {
        line += fmt::format(
            " The former id's folder, {}, is left as it is for {}; it may be removed once {} (a machine that "
            "starts syncing after that lacks the last change of an item last changed under that id).",
            (*cloudFolder / *formerFolder).string(),
            shared ? "the machines that still sync under that id" : "the machine these settings came from",
            shared ? "each of them is gone or has said in its log that it syncs under an id of its own"
                   : "that one no longer syncs with them (gone, or under an id of its own)");
    }
    log.write(line);
}

bool noteShared(platform::UserDefaults& defaults) {
    const std::optional<PropertyList> noted = defaults.value(std::string(sharedKey));
    // A flag already set answers true without another write.
    return (noted && noted->boolean() == true) || defaults.setValue(std::string(sharedKey), true);
}

SyncStamp stamp(const SyncStamp* held, double now, platform::UserDefaults& defaults) {
    const std::string key(ledgerKey);
    const std::optional<PropertyList> stored = defaults.value(key);
    SyncLedger ledger = SyncLedger::fromPropertyList(stored, newID);
    const SyncStamp made{SyncClock::changeTime(held, now, held ? ledger.sinceTaken(*held, now) : 0),
                         ledger.macID};
    // Kept only when there is something to keep, as most changes are stamped by the clock.
    if (ledger.take(made, now) || !stored) {
        // `take` stands first in the condition so that it runs even when no ledger was stored; the
        // other way round, a first save would lack this stamp. A missing ledger is saved in any
        // case, or the next call would make a different id from the one just stamped.
        defaults.setValue(key, ledger.propertyList());
    }
    return made;
}

} // namespace kestrova::MacIdentity
