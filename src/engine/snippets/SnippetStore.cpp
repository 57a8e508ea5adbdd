#include "engine/snippets/SnippetStore.hpp"

#include "engine/identity/MacIdentity.hpp"

#include <utility>

namespace kestrova {
namespace {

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
    return std::make_shared<SnippetStore>(Passkey{}, std::move(defaults), std::move(clock),
                                          std::move(mainQueue), std::move(newID));
}

SnippetStore::SnippetStore(Passkey, std::shared_ptr<platform::UserDefaults> defaults,
                           std::shared_ptr<platform::Clock> clock,
                           std::shared_ptr<platform::MainQueue> mainQueue, NewID newID)
    : defaults_(std::move(defaults)), clock_(std::move(clock)), mainQueue_(std::move(mainQueue)),
      newID_(std::move(newID)) {
    load();
}

void SnippetStore::load() {
    state_.deletions = readDeletions(defaults_->value(std::string(Key::deletions)));
    const auto library = defaults_->value(std::string(Key::library));
    state_.library = library ? SnippetLibrary::fromPropertyList(*library) : SnippetLibrary{};
    recents_ = readRecents(defaults_->value(std::string(Key::recent)));
}

SyncStamp SnippetStore::makeStamp(const std::optional<std::string>& id) const {
    const std::optional<SnippetEntry> held = id ? state_.entry(*id) : std::nullopt;
    const std::optional<SyncStamp> heldStamp = held ? std::optional(held->stamp()) : std::nullopt;
    return MacIdentity::stamp(heldStamp ? &*heldStamp : nullptr, clock_->wallDate(), *defaults_);
}

Snippet SnippetStore::add() {
    const std::string id = newID_();
    SnippetLibrary library = state_.library;
    Snippet snippet = library.add(id, makeStamp(std::nullopt));
    commit(std::move(library), {id}, std::nullopt);
    return snippet;
}

std::optional<Snippet> SnippetStore::duplicate(const std::string& id) {
    const std::string copyID = newID_();
    SnippetLibrary library = state_.library;
    std::optional<Snippet> copy = library.duplicate(id, copyID, makeStamp(std::nullopt));
    if (copy) {
        commit(std::move(library), {copyID}, std::nullopt);
    }
    return copy;
}

std::optional<SnippetProblem> SnippetStore::rename(const std::string& id, const std::string& name) {
    SnippetLibrary library = state_.library;
    std::optional<SnippetProblem> problem = library.rename(id, name, makeStamp(id));
    if (!problem) {
        commit(std::move(library), {id}, std::nullopt);
    }
    return problem;
}

std::optional<SnippetProblem> SnippetStore::setSubject(const std::string& id, const std::string& subject) {
    SnippetLibrary library = state_.library;
    std::optional<SnippetProblem> problem = library.setSubject(id, subject, makeStamp(id));
    commit(std::move(library), {}, id);
    return problem;
}

std::optional<SnippetProblem> SnippetStore::setBody(const std::string& id, const std::string& body) {
    SnippetLibrary library = state_.library;
    std::optional<SnippetProblem> problem = library.setBody(id, body, makeStamp(id));
    if (problem != SnippetProblem::bodyTooLong) {
        commit(std::move(library), {}, id);
    }
    return problem;
}

void SnippetStore::commit(SnippetLibrary library, const std::vector<std::string>& uploadIDs,
                          const std::optional<std::string>& laterID) {
    if (library == state_.library) {
        return;
    }
    state_.library = std::move(library);
    if (!saveEdit()) {
        return;
    }
    if (!uploadIDs.empty()) {
        handOver(uploadIDs);
    }
    if (laterID) {
        scheduleUpload(*laterID);
    }
}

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
    ++uploadGeneration_;
    const std::set<std::string> ids = std::exchange(pendingUpload_, {});
    handOver({ids.begin(), ids.end()});
}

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
    const std::optional<SnippetEntry> marker = state_.deleteItem(id, makeStamp(id));
    if (!marker) {
        return;
    }
    recents_.keepOnly(state_.library);
    if (saveEdit() && onLocalChange_) {
        onLocalChange_({*marker});
    }
}

void SnippetStore::noteInserted(const std::string& id) {
    if (!state_.library.find(id)) {
        return;
    }
    recents_.add(id);
    defaults_->setValue(std::string(Key::recent), recentsPropertyList(recents_));
    changed();
}

bool SnippetStore::changedFromCloud() {
    recents_.keepOnly(state_.library);
    const bool saved = save();
    changed();
    return saved;
}

bool SnippetStore::saveEdit() {
    const bool saved = save();
    if (!saved) {
        // Back to what the defaults hold, so that the pane shows what the next start finds and
        // nothing unsaved reaches the other machines.
        load();
    }
    changed();
    if (onWritten_) {
        onWritten_(saved);
    }
    return saved;
}

bool SnippetStore::save() {
    return defaults_->setValues({{std::string(Key::library), state_.library.propertyList()},
                                 {std::string(Key::deletions), deletionsPropertyList(state_.deletions)},
                                 {std::string(Key::recent), recentsPropertyList(recents_)}},
                                {});
}

void SnippetStore::changed() const {
    if (onChange_) {
        onChange_();
    }
}

} // namespace kestrova
