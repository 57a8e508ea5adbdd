#pragma once

#include "core/snippets/Snippet.hpp"
#include "core/snippets/SnippetProblem.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unicode/locid.h>
#include <vector>

namespace kestrova {

/// The user's snippets in storage order, with the edits the Settings window makes. Ids and stamps
/// come from the caller; an edit that leaves a snippet's content as it was keeps its old stamp,
/// and a refused edit changes nothing.
struct SnippetLibrary {
    std::vector<Snippet> snippets;

    /// The first snippet with the id.
    const Snippet* find(std::string_view id) const;
    /// Every snippet by name in the locale's standard order, equal names by id.
    std::vector<Snippet> sorted(const icu::Locale& locale) const;
    /// The name keys of every snippet but the one with `exceptID`.
    std::set<std::string> takenNames(const std::optional<std::string>& exceptID = std::nullopt) const;

    /// Replaces the first snippet with the same id in place, or appends it.
    void put(const Snippet& snippet);
    /// Removes and answers the first snippet with the id.
    std::optional<Snippet> deleteItem(std::string_view id);
    /// Appends an empty snippet under a free "New Snippet" name.
    Snippet add(const std::string& id, const SyncStamp& stamp);
    /// Appends a copy under a free name; nothing for an unknown id.
    std::optional<Snippet> duplicate(std::string_view id, const std::string& newID, const SyncStamp& stamp);
    /// Sets the name made one line, unless it is empty, too long or taken.
    std::optional<SnippetProblem> rename(std::string_view id, std::string_view name, const SyncStamp& stamp);
    /// Sets the subject made one line; a cursor marker in it is stored and reported.
    std::optional<SnippetProblem> setSubject(std::string_view id, std::string_view subject,
                                             const SyncStamp& stamp);
    /// Sets the body as given unless it is too long; a blank body or several cursors are stored
    /// and reported.
    std::optional<SnippetProblem> setBody(std::string_view id, std::string_view body, const SyncStamp& stamp);

    std::optional<SnippetProblem> nameProblem(std::string_view name,
                                              const std::optional<std::string>& forID = std::nullopt) const;
    static std::optional<SnippetProblem> bodyProblem(std::string_view body);
    static std::optional<SnippetProblem> subjectProblem(std::string_view subject);
    /// At most one name problem, then one body problem, then the subject's; errors before warnings.
    std::vector<SnippetProblem> problems(const Snippet& snippet) const;
    /// Whether the body can be inserted: it has no error.
    static bool canInsert(const Snippet& snippet);

    /// The insertable snippets the snippet picker's matching finds, best first; a query without
    /// searchable characters gives every insertable snippet in name order.
    std::vector<Snippet> search(std::string_view query, const icu::Locale& locale) const;

    /// An array of snippet dictionaries in storage order.
    PropertyList propertyList() const;
    /// Unreadable elements are skipped; a value that is no array gives an empty library.
    static SnippetLibrary fromPropertyList(const PropertyList& value);

    bool operator==(const SnippetLibrary&) const = default;

private:
    Snippet* findMutable(std::string_view id);
    void change(std::string_view id, const SyncStamp& stamp, const std::function<void(Snippet&)>& edit);
};

} // namespace kestrova
