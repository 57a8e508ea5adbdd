#pragma once

#include "core/snippets/Snippet.hpp"
#include "core/snippets/SnippetProblem.hpp"
#include "core/sync/SnippetSyncState.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

/// What the Snippets pane uses of the snippet store. Main thread only.
class SnippetsPaneStore {
public:
    virtual ~SnippetsPaneStore() = default;

    virtual const SnippetSyncState& state() const = 0;
    /// The store's single change callback, called after every change of what it keeps; setting it
    /// drops the one before.
    virtual void setOnChange(std::function<void()> onChange) = 0;
    /// The store's single answer callback: after each edit of the pane's (these below, and subjects
    /// and bodies) that changed what it keeps, told whether the edit was saved. One that was not is
    /// taken back, and the change callback told, before this hears of it.
    virtual void setOnWritten(std::function<void(bool saved)> onWritten) = 0;

    /// Adds an empty snippet under a free "New Snippet" name and returns it; one that could not be
    /// saved is gone again when this returns.
    virtual Snippet add() = 0;
    /// A copy under a free name; nothing, changing nothing, for an unknown id. A copy that could
    /// not be saved is gone again when this returns.
    virtual std::optional<Snippet> duplicate(const std::string& id) = 0;
    /// Nothing when the name was stored, else why it was refused.
    virtual std::optional<SnippetProblem> rename(const std::string& id, const std::string& name) = 0;
    /// Removes the snippet and leaves a deletion marker; nothing happens for an unknown id.
    virtual void deleteItem(const std::string& id) = 0;
};

} // namespace kestrova
