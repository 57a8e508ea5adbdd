#pragma once

#include "core/stamps/CloudKeyChecks.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// What each synced kind uses of the service that holds the connection, and the one way every kind
/// reads a record, weighs it against its own and writes it. A kind decides only which record wins;
/// how the store is read, what is told of damaged stamps and what happens when a write is refused
/// are the same for all. Main thread only.
class SyncSession {
public:
    virtual ~SyncSession() = default;

    /// Connected, and synced or holding back only what waits for room: the states in which records
    /// move, so that nothing waits for what cannot go.
    virtual bool isExchanging() const = 0;
    /// Seconds since 1970.
    virtual double now() const = 0;
    /// The id this machine stamps its own changes with.
    virtual const std::string& macID() const = 0;
    /// Values were exchanged just now.
    virtual void markSynced() = 0;
    /// Something could not be written to the store, or taken from it for want of room: tried again
    /// later.
    virtual void holdBack() = 0;
    /// What was taken from the store could not be saved here: told once while it stays refused, and
    /// held back.
    virtual void saveRefused(const std::string& what) = 0;
    /// How many snippets stay here for want of room in the store, after every pass that weighs
    /// them.
    virtual void snippetsLeftHere(std::size_t count) = 0;
    /// The store's keys; none without a connection.
    virtual std::vector<std::string> cloudKeys() const = 0;
    /// The store's value under `key`; nothing without a connection. A record whose stamp is no
    /// time is told to the log once, and so is each machine whose records are stamped far ahead.
    virtual std::optional<PropertyList> cloudObject(const std::string& key) = 0;
    /// `cloudObject`, but nothing for a value no settings file could carry.
    virtual std::optional<PropertyList> cloudValue(const std::string& key) = 0;
    /// Notes when this machine took a record's stamp, for the changes after it.
    virtual void took(const SyncStamp& stamp) = 0;
    /// False, and held back, when the store did not take it.
    virtual bool write(const std::string& key, const PropertyList& value) = 0;
    virtual void remove(const std::string& key) = 0;

    /// The `Entry` records under those of `keys` that are its kind's; a record under another id's
    /// key is not that key's.
    template <typename Entry> std::vector<Entry> entries(const std::vector<std::string>& keys) {
        std::vector<Entry> found;
        for (const std::string& key : keys) {
            if (auto entry = Entry::idOfCloudKey(key) ? this->entry<Entry>(key) : std::nullopt) {
                found.push_back(std::move(*entry));
            }
        }
        return found;
    }

    /// Every `Entry` record the store holds.
    template <typename Entry> std::vector<Entry> entries() { return entries<Entry>(cloudKeys()); }

    /// The `Entry` record under `key`, when it carries that key's id.
    template <typename Entry> std::optional<Entry> entry(const std::string& key) {
        const std::optional<std::string> id = Entry::idOfCloudKey(key);
        const std::optional<PropertyList> value = id ? cloudValue(key) : std::nullopt;
        std::optional<Entry> found = value ? Entry::fromPropertyList(*value) : std::nullopt;
        if (!found || found->id() != *id) {
            return std::nullopt;
        }
        took(found->stamp());
        return found;
    }

    /// Writes each of `local` changed on this machine that `overwrites(entry, key)` lets replace
    /// what the store holds under its key; marks synced when any was written. One taken from
    /// another machine is that machine's to send: written here, it would stand as a second writer's
    /// copy of the item, and stay when the store is half-way through carrying the owner's next one.
    template <typename Entries, typename Overwrites>
    void upload(const Entries& local, Overwrites overwrites) {
        bool wrote = false;
        for (const auto& entry : local) {
            const std::string key = entry.cloudKey();
            if (entry.stamp().by == macID() && overwrites(entry, key)) {
                write(key, entry.propertyList());
                wrote = true;
            }
        }
        if (wrote) {
            markSynced();
        }
    }

    /// Removes the keys of expired markers, unless the store holds a newer record there.
    template <typename Entry>
    void removeExpired(const std::vector<std::string>& ids, const std::map<std::string, SyncStamp>& markers) {
        for (const std::string& id : ids) {
            const std::string key = Entry::cloudKey(id);
            const std::optional<PropertyList> cloud = cloudObject(key);
            if (CloudKeyChecks::mayRemoveExpiredMarker<Entry>(markers.at(id), cloud ? &*cloud : nullptr)) {
                remove(key);
            }
        }
    }
};

} // namespace kestrova
