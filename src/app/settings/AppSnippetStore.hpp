#pragma once

#include "core/snippets/SnippetLibrary.hpp"
#include "engine/settings/SnippetsPaneStore.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// What the application delegate and the Snippets pane use of the snippet store.
class AppSnippetStore : public SnippetsPaneStore {
public:
    virtual SnippetLibrary library() const = 0;
    /// Snippet ids, most recently inserted first.
    virtual std::vector<std::string> recentIDs() const = 0;
    /// Records an inserted snippet among the recents.
    virtual void noteInserted(const std::string& id) = 0;
    /// Sends the deferred snippet uploads to iCloud at once.
    virtual void flushUploads() = 0;
    /// The Snippets pane's editor writes every change of a subject or body here; nothing when it
    /// was stored, else why not.
    virtual std::optional<SnippetProblem> setSubject(const std::string& id, const std::string& subject) = 0;
    /// A body over the length limit changes nothing.
    virtual std::optional<SnippetProblem> setBody(const std::string& id, const std::string& body) = 0;
};

} // namespace kestrova
