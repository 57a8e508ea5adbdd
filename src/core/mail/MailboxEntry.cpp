/*
 * Derives a mailbox entry's display path from its menu path when none is given, and hashes its
 * three lists. The hash covers the same fields as the defaulted equality, so equal entries hash
 * alike.
 */
#include "core/mail/MailboxEntry.hpp"

#include "core/mail/MailboxList.hpp"

#include <functional>
#include <utility>

namespace kestrova {

// The fallback reads the member through this->path because the parameter of that name is already
// moved from; it relies on path being declared before displayPath. A display path given as an
// empty list stays empty.
MailboxEntry::MailboxEntry(std::vector<std::string> path, std::vector<int> indices,
                           std::optional<std::vector<std::string>> displayPath)
    : path(std::move(path)), indices(std::move(indices)),
      displayPath(displayPath ? std::move(*displayPath) : MailboxList::collapse(this->path)) {}

std::string MailboxEntry::name() const {
    return displayPath.empty() ? std::string{} : displayPath.back();
}

} // namespace kestrova

namespace {
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
} // namespace

std::size_t
std::hash<kestrova::MailboxEntry>::operator()(const kestrova::MailboxEntry& entry) const noexcept {
    std::size_t seed = 0;
    // Each list's length goes in after it, so a title cannot pass for one of the next list.
    for (const auto& title : entry.path) {
        combine(seed, std::hash<std::string>{}(title));
    }
    combine(seed, entry.path.size());
    for (int index : entry.indices) {
        combine(seed, std::hash<int>{}(index));
    }
    combine(seed, entry.indices.size());
    for (const auto& title : entry.displayPath) {
        combine(seed, std::hash<std::string>{}(title));
    }
    combine(seed, entry.displayPath.size());
    return seed;
}
