#pragma once

#include "core/snippets/SnippetLibrary.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrova {

/// The ids of the snippets inserted last, newest first.
struct SnippetRecents {
    static constexpr std::size_t limit = 3;

    std::vector<std::string> ids;

    SnippetRecents() = default;
    /// Keeps the first three.
    explicit SnippetRecents(std::vector<std::string> ids);

    /// Puts the id first, once.
    void add(const std::string& id);
    /// Drops the ids no snippet of the library has; nothing is added.
    void keepOnly(const SnippetLibrary& library);

    bool operator==(const SnippetRecents&) const = default;
};

} // namespace kestrova
