#pragma once

#include "core/sync/SyncStatus.hpp"

#include <cstddef>
#include <set>
#include <string>

namespace kestrova {

/// What the Snippets pane uses of the iCloud sync service. Main thread only.
class SnippetsPaneSync {
public:
    virtual ~SnippetsPaneSync() = default;

    /// The ids of the snippets whose records iCloud holds; empty while not connected.
    virtual std::set<std::string> snippetIDsInCloud() const = 0;
    /// Connected to iCloud and synced.
    virtual bool isSyncingNow() const = 0;
    /// This copy may use iCloud at all.
    virtual bool isAvailable() const = 0;
    /// The user has turned sync on.
    virtual bool isOn() const = 0;
    virtual SyncStatus status() const = 0;
    /// How many iCloud keys snippets and their markers may take, so that the pane and the service
    /// agree on which snippets stay on this Mac.
    virtual std::size_t snippetKeyCap() const = 0;
};

} // namespace kestrova
