/*
 * Keeps a short list of recent palette choices and converts it to and from strings of the form
 * kind, dot, raw value. Reading drops what it cannot resolve, then the constructor applies the
 * capacity; `add` applies it again after each insertion.
 */
#include "core/palette/PaletteRecents.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kestrova {

namespace {

// Written by `stored` and compared when reading: changing a kind makes strings stored earlier
// unreadable.
constexpr std::string_view commandKind = "command";
constexpr std::string_view actionKind = "action";

/// The kind before the first dot, the raw value after it; both must be present.
std::optional<PaletteItem> item(std::string_view stored) {
    const std::size_t dot = stored.find('.');
    // Rejects "command", ".archive" and "command."; after the first dot, further dots belong to
    // the raw value.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == stored.size()) {
        return std::nullopt;
    }
    const std::string_view kind = stored.substr(0, dot);
    const std::string_view raw = stored.substr(dot + 1);
    if (kind == commandKind) {
        const std::optional<Command> command = fromRawValue<Command>(raw);
        return command ? std::optional(PaletteItem::command(*command)) : std::nullopt;
    }
    if (kind == actionKind) {
        const std::optional<PaletteAction> action = fromRawValue<PaletteAction>(raw);
        return action ? std::optional(PaletteItem::action(*action)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

PaletteRecents::PaletteRecents(std::vector<PaletteItem> items) : items(std::move(items)) {
    // `this->` is needed because the parameter, already moved from, hides the member of the same
    // name.
    if (this->items.size() > capacity) {
        this->items.erase(this->items.begin() + capacity, this->items.end());
    }
}

PaletteRecents PaletteRecents::fromStored(const std::vector<std::string>& stored) {
    // Collected without a limit, so unreadable strings and repeats do not take places from later
    // valid ones.
    std::vector<PaletteItem> read;
    for (const std::string& text : stored) {
        const std::optional<PaletteItem> found = item(text);
        // Only a hand-edited list repeats an item; the first occurrence is the newest.
        if (found && std::find(read.begin(), read.end(), *found) == read.end()) {
            read.push_back(*found);
        }
    }
    return PaletteRecents(std::move(read));
}

void PaletteRecents::add(const PaletteItem& item) {
    // Erasing before inserting moves a known item up instead of repeating it: adding B to A, B, C
    // gives B, A, C, and adding D then gives D, B, A.
    std::erase(items, item);
    items.insert(items.begin(), item);
    if (items.size() > capacity) {
        items.erase(items.begin() + capacity, items.end());
    }
}

std::vector<std::string> PaletteRecents::stored() const {
    std::vector<std::string> result;
    for (const PaletteItem& item : items) {
        // A mailbox item answers neither test and is left out, so the result can be shorter than
        // `items`.
        if (const std::optional<Command> command = item.asCommand()) {
            result.push_back(std::string(commandKind) + "." + std::string(rawValue(*command)));
        } else if (const std::optional<PaletteAction> action = item.asAction()) {
            result.push_back(std::string(actionKind) + "." + std::string(rawValue(*action)));
        }
    }
    return result;
}

} // namespace kestrova
