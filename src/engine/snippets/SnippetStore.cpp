/*
 * Keeps the snippet library, its deletion markers and the recent ids in the user defaults, with a
 * copy in memory. An edit made here runs through write, which changes the stored values under the
 * defaults' lock and reloads the copy; then the change and answer callbacks run, and entries that
 * were saved go to onLocalChange_, at once or after a delay. Changes by other writers arrive
 * through the observation, or are noticed by write, and meet in takeUp. The memory copy follows
 * the defaults, so an edit that fails to save disappears from it.
 */
#include "engine/snippets/SnippetStore.hpp"

#include "engine/identity/MacIdentity.hpp"

#include <map>
#include <utility>

namespace kestrova {
namespace {

// A missing or wrongly typed value gives no markers, and an entry that is not a readable stamp is
// skipped alone, so the other markers survive it.
std::map<std::string, SyncStamp> readDeletions(const std::optional<PropertyList>& stored) {
    std::map<std::string, SyncStamp> deletions;
    const PropertyList::Dictionary* entries = stored ? stored->dictionary() : nullptr;
    if (!entries) {
        return deletions;
    }
    for (const auto& [id, value] : *entries) {
        if (auto stamp = value.dictionary() ? SyncStamp::fromPropertyList(value) : std::nullopt) {
            deletions.emplace(id, std::move(*stamp));
        }
    }
    return deletions;
}

// All or nothing, unlike the markers: one value that is not a string, as in "a", 7, "b", gives an
// empty list.
SnippetRecents readRecents(const std::optional<PropertyList>& stored) {
    const PropertyList::Array* values = stored ? stored->array() : nullptr;
    if (!values) {
        return {};
    }
    std::vector<std::string> ids;
    for (const PropertyList& value : *values) {
        const std::string* id = value.string();
        if (!id) {
            return {};
        }
        ids.push_back(*id);
    }
    return SnippetRecents(std::move(ids));
}

// The keys must stay the ones SyncStamp::fromPropertyList reads, since readDeletions passes these
// dictionaries back to it.
PropertyList deletionsPropertyList(const std::map<std::string, SyncStamp>& deletions) {
    PropertyList::Dictionary entries;
    for (const auto& [id, stamp] : deletions) {
        entries.emplace(id, PropertyList::Dictionary{{"at", stamp.at}, {"by", stamp.by}});
    }
    return entries;
}

PropertyList recentsPropertyList(const SnippetRecents& recents) {
    return PropertyList::Array(recents.ids.begin(), recents.ids.end());
}

} // namespace

std::shared_ptr<SnippetStore> SnippetStore::make(std::shared_ptr<platform::UserDefaults> defaults,
                                                 std::shared_ptr<platform::Clock> clock,
                                                 std::shared_ptr<platform::MainQueue> mainQueue,
                                                 NewID newID) {
    auto store = std::make_shared<SnippetStore>(Passkey{}, std::move(defaults), std::move(clock),
                                                std::move(mainQueue), std::move(newID));
    // Set up here because a weak pointer needs a shared owner, which the constructor does not have
    // yet. Weak, since the store owns the observation and a strong pointer would keep it alive for
    // good. The recents key is not watched; load reads it along with the others.
    store->observation_ =
        store->defaults_->observe({std::string(Key::library), std::string(Key::deletions)}, store->mainQueue_,
                                  [weak = std::weak_ptr(store)](const std::string&) {
                                      if (const auto self = weak.lock()) {
                                          self->takeOutsideChange();
                                      }
                                  });
    return store;
}

// The report of a write made here usually finds nothing new, as write has already reloaded, and
// takeUp then returns at once.
void SnippetStore::takeOutsideChange() {
    const SnippetSyncState before = state_;
    load();
    takeUp(before, state_);
}

// `before` is the state held earlier and `outside` the one another writer left. state_ may be
// newer than both when write queued this call, so the steps below check against it too.
void SnippetStore::takeUp(const SnippetSyncState& before, const SnippetSyncState& outside) {
    if (outside == before) {
        return;
    }
    // A snippet gone with no marker was removed by another writer: a removal made here, as the
    // pane's is, or this machine would lack it while the others keep it.
    std::map<std::string, SyncStamp> removed;
    for (const Snippet& gone : outside.goneWithoutMarker(before)) {
        if (!state_.entry(gone.id)) {
            // Built on the stamp of the snippet that is gone, because state_ has no entry left for
            // makeStamp to find. Made before the write, as a change run by the defaults must not
            // use them.
            removed.emplace(gone.id, MacIdentity::stamp(&gone.stamp, clock_->wallDate(), *defaults_));
        }
    }
    if (!removed.empty()) {
        write([&removed](SnippetSyncState& state) {
            for (const auto& [id, stamp] : removed) {
                state.take(SnippetEntry::deleted(id, stamp));
            }
        });
    }
    changed();
    // What another writer changed reaches the other machines as a change made here, unless a
    // change since has replaced it.
    std::vector<SnippetEntry> entries;
    for (const SnippetEntry& entry : state_.entries()) {
        const std::optional<SnippetEntry> left = outside.entry(entry.id());
        // Suppose another writer turned A1 into A2. If state_ still holds A2, it is sent; if an
        // edit here has since made it A3, it differs from `outside` and is left to that edit's own
        // upload. Fresh markers are not in `outside`, so they are let through by id.
        if (before.entry(entry.id()) != entry && (left == entry || removed.contains(entry.id()))) {
            entries.push_back(entry);
        }
    }
    if (!entries.empty() && onLocalChange_) {
        onLocalChange_(entries);
    }
}

SnippetStore::SnippetStore(Passkey, std::shared_ptr<platform::UserDefaults> defaults,
                           std::shared_ptr<platform::Clock> clock,
                           std::shared_ptr<platform::MainQueue> mainQueue, NewID newID)
    : defaults_(std::move(defaults)), clock_(std::move(clock)), mainQueue_(std::move(mainQueue)),
      newID_(std::move(newID)) {
    load();
}

// Replaces the copy in memory without calling anyone back; telling of a difference is up to the
// caller.
void SnippetStore::load() {
    state_ = readState([this](const std::string& key) { return defaults_->value(key); });
    recents_ = readRecents(defaults_->value(std::string(Key::recent)));
}

// Takes the reader as a parameter so that load and the locked edit in write parse the stored
// values the same way.
SnippetSyncState SnippetStore::readState(const platform::UserDefaults::Stored& stored) {
    const auto library = stored(std::string(Key::library));
    return {library ? SnippetLibrary::fromPropertyList(*library) : SnippetLibrary{},
            readDeletions(stored(std::string(Key::deletions)))};
}

// Passes on the stamp now held for `id`, or null for a new snippet. It uses the defaults, so it
// must be called before write and not from within a change.
SyncStamp SnippetStore::makeStamp(const std::optional<std::string>& id) const {
    const std::optional<SnippetEntry> held = id ? state_.entry(*id) : std::nullopt;
    const std::optional<SyncStamp> heldStamp = held ? std::optional(held->stamp()) : std::nullopt;
    return MacIdentity::stamp(heldStamp ? &*heldStamp : nullptr, clock_->wallDate(), *defaults_);
}

Snippet SnippetStore::add() {
    const std::string id = newID_();
    const SyncStamp stamp = makeStamp(std::nullopt);
    Snippet snippet;
    // The id and stamp are fixed beforehand, so a change that is run again makes the same snippet
    // and simply assigns it once more.
    commit([&](SnippetLibrary& library) { snippet = library.add(id, stamp); }, {id}, std::nullopt);
    return snippet;
}

std::optional<Snippet> SnippetStore::duplicate(const std::string& id) {
    if (!state_.library.find(id)) {
        return std::nullopt;
    }
    const std::string copyID = newID_();
    const SyncStamp stamp = makeStamp(std::nullopt);
    std::optional<Snippet> copy;
    commit([&](SnippetLibrary& library) { copy = library.duplicate(id, copyID, stamp); }, {copyID},
           std::nullopt);
    return copy;
}

// Handed over as soon as it is saved, whereas subjects and bodies wait for the upload delay.
std::optional<SnippetProblem> SnippetStore::rename(const std::string& id, const std::string& name) {
    return edit(
        id, [&](SnippetLibrary& library, const SyncStamp& stamp) { return library.rename(id, name, stamp); },
        {id}, std::nullopt);
}

std::optional<SnippetProblem> SnippetStore::setSubject(const std::string& id, const std::string& subject) {
    return edit(
        id,
        [&](SnippetLibrary& library, const SyncStamp& stamp) {
            return library.setSubject(id, subject, stamp);
        },
        {}, id);
}

std::optional<SnippetProblem> SnippetStore::setBody(const std::string& id, const std::string& body) {
    return edit(
        id, [&](SnippetLibrary& library, const SyncStamp& stamp) { return library.setBody(id, body, stamp); },
        {}, id);
}

// Runs `edit` on a copy first and then, if that altered anything, on the stored library through
// commit.
std::optional<SnippetProblem> SnippetStore::edit(const std::string& id, const Edit& edit,
                                                 const std::vector<std::string>& uploadIDs,
                                                 const std::optional<std::string>& laterID) {
    // Tried first on what is held, with no stamp: an edit refused or changing nothing writes
    // nothing and makes no stamp, which could note a stamp of its own in the ledger.
    SnippetLibrary tried = state_.library;
    std::optional<SnippetProblem> problem = edit(tried, SyncStamp{});
    if (tried == state_.library) {
        return problem;
    }
    const SyncStamp stamp = makeStamp(id);
    // The second run replaces the answer of the first, because the stored library may hold another
    // writer's changes that the trial did not see.
    commit([&](SnippetLibrary& library) { problem = edit(library, stamp); }, uploadIDs, laterID);
    return problem;
}

void SnippetStore::commit(const std::function<void(SnippetLibrary&)>& change,
                          const std::vector<std::string>& uploadIDs,
                          const std::optional<std::string>& laterID) {
    // An edit that was not saved must not reach the other machines, so nothing is handed over or
    // scheduled for it.
    if (!saveEdit([&change](SnippetSyncState& state) { change(state.library); })) {
        return;
    }
    if (!uploadIDs.empty()) {
        handOver(uploadIDs);
    }
    if (laterID) {
        scheduleUpload(*laterID);
    }
}

// Each call outdates the timers before it. If A is edited at generation 5 and B at 6 within the
// delay, the first timer finds 6 and does nothing, and the second sends both.
void SnippetStore::scheduleUpload(const std::string& id) {
    pendingUpload_.insert(id);
    const std::uint64_t generation = ++uploadGeneration_;
    if (uploadDelay_ <= Duration()) {
        flushUploads();
        return;
    }
    mainQueue_->asyncAfter(uploadDelay_, [weak = weak_from_this(), generation] {
        const auto store = weak.lock();
        if (store && store->uploadGeneration_ == generation) {
            store->flushUploads();
        }
    });
}

void SnippetStore::flushUploads() {
    // Outdates a timer still waiting, so that it does not flush again.
    ++uploadGeneration_;
    // Emptied before the callback runs, so an id scheduled during it stays pending for the next
    // flush.
    const std::set<std::string> ids = std::exchange(pendingUpload_, {});
    handOver({ids.begin(), ids.end()});
}

// Looks the entries up at the moment of sending, so a delayed upload carries the latest text, and
// an id with no entry left is skipped.
void SnippetStore::handOver(const std::vector<std::string>& ids) const {
    std::vector<SnippetEntry> entries;
    for (const std::string& id : ids) {
        if (auto entry = state_.entry(id)) {
            entries.push_back(std::move(*entry));
        }
    }
    if (!entries.empty() && onLocalChange_) {
        onLocalChange_(entries);
    }
}

void SnippetStore::deleteItem(const std::string& id) {
    if (!state_.library.find(id)) {
        return;
    }
    const SyncStamp stamp = makeStamp(id);
    std::optional<SnippetEntry> marker;
    // saveEdit must come first in the condition, since it is what fills `marker`.
    if (saveEdit([&](SnippetSyncState& state) { marker = state.deleteItem(id, stamp); }) && marker &&
        onLocalChange_) {
        onLocalChange_({*marker});
    }
}

// Writes the recents alone, so it makes no stamp and no upload; only the change callback hears of
// it.
void SnippetStore::noteInserted(const std::string& id) {
    if (!state_.library.find(id)) {
        return;
    }
    recents_.add(id);
    defaults_->setValue(std::string(Key::recent), recentsPropertyList(recents_));
    changed();
}

// Calls neither onLocalChange_ nor onWritten_: what came from the cloud is not sent back, and it
// is no edit of the pane's.
bool SnippetStore::takeFromCloud(const Change& change) {
    const SnippetSyncState before = state_;
    const bool saved = write(change);
    if (state_ != before) {
        changed();
    }
    return saved;
}

bool SnippetStore::saveEdit(const Change& change) {
    const bool saved = write(change);
    // Told on failure too, because write has reloaded the state and the pane must drop what was
    // not saved.
    changed();
    if (onWritten_) {
        onWritten_(saved);
    }
    return saved;
}

// Compares three snapshots: `held` is memory before the write, `found` the stored state before the
// change, and `written` the state after it. A difference between the first two, or between the
// last and the reload, is another writer's work.
bool SnippetStore::write(const Change& change) {
    const SnippetSyncState held = state_;
    std::optional<SnippetSyncState> found;
    std::optional<SnippetSyncState> written;
    // Applied to what the defaults hold under their lock, not to the copy held here: another
    // writer's change of other snippets stays as it is.
    const bool saved = defaults_->edit([&](const platform::UserDefaults::Stored& stored) {
        // Built anew on every run, as the defaults may call this more than once.
        SnippetSyncState state = readState(stored);
        found = state;
        SnippetRecents recents = readRecents(stored(std::string(Key::recent)));
        change(state);
        written = state;
        // Recents of snippets no longer in the library go in the same write, so the two cannot
        // disagree in between.
        recents.keepOnly(state.library);
        return platform::UserDefaults::Edit{
            {{std::string(Key::library), state.library.propertyList()},
             {std::string(Key::deletions), deletionsPropertyList(state.deletions)},
             {std::string(Key::recent), recentsPropertyList(recents)}},
            {}};
    });
    // What the defaults hold now, so that the pane shows what the next start finds and nothing
    // unsaved reaches the other machines.
    load();
    // Another writer's change, found under the lock or made right after it was let go, is held
    // now, so its report will find nothing new: it is taken up here instead, on a turn of its own,
    // outside the change being written.
    const auto takeUpLater = [this](SnippetSyncState before, SnippetSyncState outside) {
        mainQueue_->async(
            [weak = weak_from_this(), before = std::move(before), outside = std::move(outside)] {
                if (const auto self = weak.lock()) {
                    self->takeUp(before, outside);
                }
            });
    };
    // Say `held` has A, the defaults have A and B, and the change renames A. B is then taken up as
    // outside news, while the renamed A differs from `found` and is left to its own edit.
    if (found && *found != held) {
        takeUpLater(held, *found);
    }
    // Compared only after a successful save, since after a failed one the stored state is expected
    // to lack the change.
    if (saved && written && state_ != *written) {
        takeUpLater(*written, state_);
    }
    return saved;
}

void SnippetStore::changed() const {
    if (onChange_) {
        onChange_();
    }
}

} // namespace kestrova
