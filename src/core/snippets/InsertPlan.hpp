#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kestrova {

/// Exactly what inserting a snippet puts into a compose window.
struct InsertPlan {
    std::string text;
    /// Where the caret goes, in UTF-16 code units from the start of `text`.
    std::size_t caret = 0;
    /// A subject for an empty subject field; absent means the subject is left alone.
    std::optional<std::string> subject;

    bool operator==(const InsertPlan&) const = default;
};

} // namespace kestrova
