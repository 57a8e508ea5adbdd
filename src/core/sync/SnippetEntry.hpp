#pragma once

#include "core/snippets/Snippet.hpp"
#include "core/stamps/SyncEntry.hpp"

#include <string_view>

namespace kestrova {

template <> struct SyncKeyPrefix<Snippet> { static constexpr std::string_view value = "snippet."; };

/// One iCloud record of the snippets: a live snippet or its deletion marker.
using SnippetEntry = SyncEntry<Snippet>;

} // namespace kestrova
