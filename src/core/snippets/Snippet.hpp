#pragma once

#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// A named text the user inserts into a compose window. Its property list is the one snippet
/// format of the system: the library in the user defaults and a snippet's iCloud record alike.
struct Snippet {
    /// Never empty in a readable record.
    std::string id;
    std::string name;
    /// "" when there is none.
    std::string subject;
    /// The template, with its markers.
    std::string body;
    /// Seconds since 1970.
    double created = 0;
    /// The last change.
    SyncStamp stamp;

    /// "id", "name", "subject", "body", "created", "at" and "by"; the subject is always written.
    PropertyList propertyList() const;
    /// Nothing unless "id" is a non-empty string, "name", "body" and "by" are strings and "at" is a
    /// finite number. A missing "created" takes the stamp's time, a missing "subject" is "".
    /// Nothing is cleaned: a stored name stays as it is until it is edited.
    static std::optional<Snippet> fromPropertyList(const PropertyList& value);

    /// The body's first line that is not blank, trimmed; "" when there is none.
    std::string firstLine() const;
    /// Equal in everything but the stamp.
    bool sameContent(const Snippet& other) const;

    bool operator==(const Snippet&) const = default;
};

} // namespace kestrova
