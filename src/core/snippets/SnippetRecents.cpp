/*
 * Keeps a short list of distinct ids as long as callers change it through add.
 */
#include "core/snippets/SnippetRecents.hpp"

#include <algorithm>

namespace kestrova {

SnippetRecents::SnippetRecents(std::vector<std::string> given) : ids(std::move(given)) {
    if (ids.size() > limit) {
        ids.resize(limit);
    }
}

void SnippetRecents::add(const std::string& id) {
    // Removing the id first moves it instead of repeating it: adding b to a, b, c gives b, a, c.
    std::erase(ids, id);
    ids.insert(ids.begin(), id);
    if (ids.size() > limit) {
        ids.resize(limit);
    }
}

void SnippetRecents::keepOnly(const SnippetLibrary& library) {
    std::erase_if(ids, [&](const std::string& id) { return library.find(id) == nullptr; });
}

} // namespace kestrova
