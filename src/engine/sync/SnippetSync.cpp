/*
 * Moves snippets and deletion markers between the snippet store and the shared store, leaving the
 * choice of winner to the sync state. A whole pass (`merge`) takes records, expires markers and
 * then uploads; a change under given keys goes through `take`, which uploads only when a record
 * calls for it. Both try the records on a copy of the state first, so the settings are written
 * only when something would change. Snippets that cannot be saved here are held back through the
 * session for a later pass, and the counts last told keep repeated passes from filling the log.
 */
#include "engine/sync/SnippetSync.hpp"

#include "core/stamps/CloudKeyChecks.hpp"
#include "core/stamps/SyncClock.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace kestrova {

SnippetSync::SnippetSync(SyncSession& session, std::shared_ptr<SnippetStore> snippets,
                         std::function<std::size_t()> keyCap, std::shared_ptr<platform::SystemLog> log)
    : session_(session), snippets_(std::move(snippets)), keyCap_(std::move(keyCap)), log_(std::move(log)) {}

std::set<std::string> SnippetSync::idsInCloud() const {
    std::set<std::string> ids;
    for (const std::string& key : session_.cloudKeys()) {
        if (auto id = SnippetEntry::idOfCloudKey(key)) {
            ids.insert(std::move(*id));
        }
    }
    return ids;
}

void SnippetSync::merge() {
    if (!snippets_ || !session_.isExchanging()) {
        return;
    }
    const std::vector<SnippetEntry> entries = session_.entries<SnippetEntry>();
    SnippetSyncState merged = snippets_->state();
    merged.merge(entries);
    if (merged != snippets_->state()) {
        // All records are passed on, losers included: taking each one weighs it again against the
        // state as stored at that moment.
        saveTaken(entries);
    }
    const double now = SyncClock::reading(session_.now());
    std::map<std::string, SyncStamp> markers;
    std::vector<std::string> expired;
    // Written only when a marker held here is old enough to go.
    if (!SnippetSyncState(snippets_->state()).expireMarkers(now).empty()) {
        snippets_->takeFromCloud([&](SnippetSyncState& state) {
            // Copied before expiry drops them from the state, since `removeExpired` looks up the
            // stamp of each expired id with `at`.
            markers = state.deletions;
            expired = state.expireMarkers(now);
        });
    }
    session_.removeExpired<SnippetEntry>(expired, markers);
    upload();
}

void SnippetSync::take(const std::vector<std::string>& keys) {
    if (!snippets_) {
        return;
    }
    // The records are weighed one after another on this copy, which is then thrown away; only
    // those that change something are saved.
    SnippetSyncState tried = snippets_->state();
    std::vector<SnippetEntry> taken;
    bool uploadNeeded = false;
    for (const SnippetEntry& entry : session_.entries<SnippetEntry>(keys)) {
        const SnippetSyncState::Incoming result = tried.take(entry);
        if (std::holds_alternative<SnippetSyncState::Incoming::Changed>(result.value)) {
            taken.push_back(entry);
        } else if (std::holds_alternative<SnippetSyncState::Incoming::Upload>(result.value)) {
            uploadNeeded = true;
        }
    }
    if (!taken.empty()) {
        saveTaken(std::move(taken));
        // Done here because an upload, which also settles names, may not follow.
        resolveNames();
    }
    if (uploadNeeded) {
        upload();
    }
}

void SnippetSync::saveTaken(std::vector<SnippetEntry> taken) {
    // Each is taken by its id into the snippets as stored, so that what another writer changed of
    // the others stays; those after the first `count` go back to what the settings held before.
    std::map<std::string, std::optional<SnippetEntry>> held;
    // Can be called repeatedly with different counts: each call takes the first `count` and undoes
    // the rest, and tells whether the settings were saved.
    auto takeFirst = [&](std::size_t count) {
        return snippets_->takeFromCloud([&](SnippetSyncState& state) {
            for (std::size_t index = 0; index < taken.size(); ++index) {
                const std::string id = taken[index].id();
                // `try_emplace` keeps the entry seen on the first call, so a later trial restores
                // what stood before any of them.
                held.try_emplace(id, state.entry(id));
                if (index < count) {
                    state.take(taken[index]);
                } else if (state.entry(id) == taken[index]) {
                    // Undone only while the state still holds exactly what was taken; a change
                    // made since then stays.
                    state.restore(id, held.at(id));
                }
            }
        });
    };
    // Read before the first attempt, which may change the store.
    const SnippetSyncState base = snippets_->state();
    if (takeFirst(taken.size())) {
        leftInCloud_ = 0;
        return;
    }
    // Records already held add nothing to the file and would be counted as left behind.
    std::erase_if(taken, [&base](const SnippetEntry& entry) { return base.entry(entry.id()) == entry; });
    // Deletions make room: they go first.
    std::stable_partition(taken.begin(), taken.end(),
                          [](const SnippetEntry& entry) { return !entry.record(); });
    // The most that can be saved lies between what was saved before and all of them.
    std::size_t fits = 0;
    std::size_t fails = taken.size();
    // Halves the gap between a count that saves and one that does not. With 5 taken and room for
    // 2: 2 saves, 3 fails, and the loop stops with `fits` at 2.
    while (fails - fits > 1) {
        const std::size_t count = fits + (fails - fits) / 2;
        (takeFirst(count) ? fits : fails) = count;
    }
    // That fills the settings file to the last snippet: give back the last ones taken until the
    // settings have room again. Deletions are never given back, as they make room.
    std::size_t givenBack = 0;
    // With snippets of 30,000 bytes as XML, the sum runs 30,000, 60,000, 90,000, so three are
    // given back before it passes the 65,536 of `settingsRoom`. Deletions stand first, so meeting
    // one ends the loop.
    while (fits > 0 && taken[fits - 1].record() && givenBack < settingsRoom) {
        const std::optional<std::string> xml =
            platform::PlistConversion::xmlFromValue(taken[fits - 1].propertyList());
        givenBack += xml ? xml->size() : 0;
        --fits;
    }
    // The last trial may have failed or taken more than `fits` now allows, so the final count is
    // saved once more.
    takeFirst(fits);
    const std::size_t left = taken.size() - fits;
    if (left != leftInCloud_ && log_) {
        log_->write(fmt::format("{} of {} snippets from the cloud were left there: the settings could not be "
                                "saved with them.",
                                left, taken.size()));
    }
    leftInCloud_ = left;
    session_.holdBack();
}

void SnippetSync::upload() {
    if (!snippets_ || !session_.isExchanging()) {
        return;
    }
    // Every local change and every merge ends here.
    resolveNames();
    const SnippetSyncState& state = snippets_->state();
    const std::set<std::string> localOnly =
        state.localOnly(SnippetSyncState::budget, idsInCloud(), keyCap_());
    tellLeftHere(localOnly);
    session_.upload(state.entries(), [&](const SnippetEntry& entry, const std::string& key) {
        // Deletion markers have no record and so are never kept back for want of room.
        if (entry.record() && localOnly.contains(entry.id())) {
            return false;
        }
        const std::optional<PropertyList> cloud = session_.cloudValue(key);
        return CloudKeyChecks::mayReplace(entry, cloud ? &*cloud : nullptr);
    });
}

void SnippetSync::resolveNames() {
    std::vector<std::string> keys;
    for (const Snippet& snippet : snippets_->library().snippets) {
        keys.push_back(SnippetEntry::cloudKey(snippet.id));
    }
    // Only records of snippets held here are read, as only their names can be settled.
    const std::vector<SnippetEntry> cloud = session_.entries<SnippetEntry>(keys);
    SnippetSyncState resolved = snippets_->state();
    resolved.resolveNames(cloud);
    if (resolved != snippets_->state() &&
        !snippets_->takeFromCloud([&cloud](SnippetSyncState& state) { state.resolveNames(cloud); })) {
        session_.holdBack();
    }
}

void SnippetSync::tellLeftHere(const std::set<std::string>& localOnly) {
    const SnippetLibrary& library = snippets_->state().library;
    std::set<std::string> tooLarge;
    for (const Snippet& snippet : library.snippets) {
        if (!localOnly.contains(snippet.id) ||
            !SnippetSyncState::exceeds(snippet, SnippetSyncState::budget)) {
            continue;
        }
        // Remembered even without a log. The set is rebuilt on each pass, so a snippet that
        // shrinks below the budget and outgrows it again is told again.
        tooLarge.insert(snippet.id);
        // Named, quoted, as the person knows it; once, as every pass weighs it again.
        if (!tooLarge_.contains(snippet.id) && log_) {
            log_->write(fmt::format("The snippet {:?} takes {} bytes, more than the {} the cloud has for all "
                                    "snippets: it stays on this machine, and the others go on without it.",
                                    snippet.name, SnippetEntry{snippet}.size(), SnippetSyncState::budget));
        }
    }
    tooLarge_ = std::move(tooLarge);
    if (localOnly.size() != leftHere_ && !localOnly.empty() && log_) {
        log_->write(fmt::format("{} of {} snippets stay on this machine: the cloud has no room for them.",
                                localOnly.size(), library.snippets.size()));
    }
    // Stored even when zero and untold, so that going from 3 to 0 and back to 3 is logged a second
    // time.
    leftHere_ = localOnly.size();
    session_.snippetsLeftHere(leftHere_);
}

} // namespace kestrova
