/*
 * Picks the next sidebar move toward an account's Archive mailbox. step() first asks account() for
 * the account's header row, found from the message labels or, when none is usable, from the
 * sidebar itself. It then selects the Archive row under that header, expands the header if its
 * rows are hidden, or falls back to the chosen mailbox path. Titles are compared in normalised
 * form, and an ambiguous match counts as no match. Nothing is kept between calls: rows already
 * expanded come in through `skipExpanding`.
 */
#include "core/mail/GoToArchive.hpp"

#include "core/mail/MailTitle.hpp"
#include "core/mail/MailboxSidebar.hpp"

#include <algorithm>

namespace kestrova::GoToArchive {

namespace {

using Rows = std::vector<MailboxSidebarRow>;
using Headers = std::vector<std::size_t>;

std::string normalized(std::string_view title) {
    return MailTitle::normalize(title);
}

/// Top-level rows that are not one of Mail's own sections, in row order.
Headers accountHeaders(const Rows& rows, const Names& names) {
    std::set<std::string> sections;
    for (const auto& section : names.sections) {
        sections.insert(normalized(section));
    }
    Headers headers;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // A row without a level never equals 0, so it is not taken for a header.
        if (rows[index].level == 0 && !sections.contains(normalized(rows[index].name))) {
            headers.push_back(index);
        }
    }
    return headers;
}

/// The one header whose normalised name is in `names`; nothing for none or several.
std::optional<std::size_t> uniqueHeader(const Rows& rows, const Headers& headers,
                                        const std::set<std::string>& names) {
    std::optional<std::size_t> found;
    for (const std::size_t header : headers) {
        if (names.contains(normalized(rows[header].name))) {
            // Two accounts with the same normalised name can't be told apart, so neither is
            // chosen.
            if (found) {
                return std::nullopt;
            }
            found = header;
        }
    }
    return found;
}

/// The header a label names: the whole label, or its mailbox or account part.
std::optional<std::size_t> header(std::string_view label, const Rows& rows, const Headers& headers) {
    // "Inbox – Work" yields the whole label, "Inbox" and "Work". A separator that does not occur
    // adds the whole label again, and the set below drops such repeats.
    std::vector<std::string> candidates{std::string(label)};
    for (const std::string_view separator : labelSeparators) {
        std::size_t start = 0;
        for (std::size_t at = label.find(separator); at != std::string_view::npos;
             at = label.find(separator, start)) {
            candidates.emplace_back(label.substr(start, at - start));
            start = at + separator.size();
        }
        candidates.emplace_back(label.substr(start));
    }
    std::set<std::string> names;
    for (const auto& candidate : candidates) {
        if (auto name = normalized(candidate); !name.empty()) {
            names.insert(std::move(name));
        }
    }
    return uniqueHeader(rows, headers, names);
}

/// The account whose inbox `row` is, when it is listed under All Inboxes.
std::optional<std::size_t> allInboxesAccount(std::size_t row, const Rows& rows, const Headers& headers,
                                             const Names& names) {
    if (!names.allInboxes || row == 0 || !rows[row].level || *rows[row].level <= 0) {
        return std::nullopt;
    }
    const int level = *rows[row].level;
    // Walks up past siblings and deeper rows to the nearest row of a lower level, which must be
    // All Inboxes exactly one level up. For a row at level 2, that is a level 1 row.
    for (std::size_t above = row; above-- > 0;) {
        if (!rows[above].level) {
            return std::nullopt;
        }
        if (*rows[above].level >= level) {
            continue;
        }
        if (*rows[above].level != level - 1 ||
            normalized(rows[above].name) != normalized(*names.allInboxes)) {
            return std::nullopt;
        }
        return uniqueHeader(rows, headers, {normalized(rows[row].name)});
    }
    return std::nullopt;
}

/// The account the sidebar's own selection lies in, or the only account.
std::optional<std::size_t> sidebarAccount(const Rows& rows, const Headers& headers, const Names& names) {
    const auto selected =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.selected; });
    if (selected != rows.end()) {
        const auto row = static_cast<std::size_t>(selected - rows.begin());
        // Starts at the selected row itself, so a selected header counts as its own account. The
        // first level 0 row ends the walk; if it is one of Mail's sections, the All Inboxes check
        // below still gets its turn.
        for (std::size_t index = row + 1; index-- > 0;) {
            if (!rows[index].level) {
                break;
            }
            if (*rows[index].level == 0) {
                if (std::find(headers.begin(), headers.end(), index) != headers.end()) {
                    return index;
                }
                break;
            }
        }
        if (auto account = allInboxesAccount(row, rows, headers, names)) {
            return account;
        }
    }
    // A row of unknown level might be a second account's header, so a lone header is trusted only
    // when every row has a level.
    const bool allLevelled =
        std::all_of(rows.begin(), rows.end(), [](const auto& row) { return row.level.has_value(); });
    return allLevelled && headers.size() == 1 ? std::optional(headers.front()) : std::nullopt;
}

std::optional<std::size_t> account(const Rows& rows,
                                   const std::vector<std::optional<std::string>>& selectionLabels,
                                   const Names& names) {
    // No message row was read, so the sidebar is not consulted either. Rows that were read but
    // gave no usable label do lead to sidebarAccount().
    if (selectionLabels.empty()) {
        return std::nullopt;
    }
    const Headers headers = accountHeaders(rows, names);
    std::vector<std::string_view> usable;
    for (const auto& label : selectionLabels) {
        if (label && !normalized(*label).empty()) {
            usable.emplace_back(*label);
        }
    }
    if (usable.empty()) {
        return sidebarAccount(rows, headers, names);
    }
    const std::optional<std::size_t> first = header(usable.front(), rows, headers);
    // Every usable label must lead to the same header; one that names another account, or none,
    // leaves the account undecided.
    const bool agree = first && std::all_of(usable.begin() + 1, usable.end(), [&](std::string_view label) {
                           return header(label, rows, headers) == first;
                       });
    return agree ? first : std::nullopt;
}

} // namespace

std::optional<Names> Names::from(const MailStrings& strings) {
    const auto usable = [&](MailString string) -> std::optional<std::string> {
        auto text = strings[string];
        // An empty normalised title would match any row whose name also normalises to nothing.
        return text && !normalized(*text).empty() ? text : std::nullopt;
    };
    auto archive = usable(MailString::archiveMailbox);
    auto favorites = usable(MailString::favoritesSection);
    auto smartMailboxes = usable(MailString::smartMailboxesSection);
    if (!archive || !favorites || !smartMailboxes) {
        return std::nullopt;
    }
    return Names{std::move(*archive),
                 {std::move(*favorites), std::move(*smartMailboxes)},
                 strings[MailString::allInboxes]};
}

MailboxSidebarStep step(const Rows& rows, const std::vector<std::optional<std::string>>& selectionLabels,
                        const Names& names, const std::optional<std::vector<std::string>>& chosen,
                        const std::set<std::size_t>& skipExpanding) {
    if (const auto header = account(rows, selectionLabels, names)) {
        const std::string archive = normalized(names.archive);
        bool showsChildren = false;
        for (std::size_t index = *header + 1; index < rows.size(); ++index) {
            if (!rows[index].level || *rows[index].level <= 0) {
                break;
            }
            showsChildren = true;
            // Only a direct child of the account counts; an equally named mailbox nested deeper is
            // passed over.
            if (*rows[index].level == 1 && normalized(rows[index].name) == archive) {
                return MailboxSidebarStep::select(index);
            }
        }
        const std::optional<bool> expanded = rows[*header].expanded;
        // When the expanded state is unknown, the header counts as collapsed only if no child row
        // follows it.
        const bool collapsed = expanded == false || (!expanded && !showsChildren);
        // A header expanded earlier in this walk is not expanded again, which keeps the walk from
        // repeating the same move.
        if (collapsed && !skipExpanding.contains(*header)) {
            return MailboxSidebarStep::expand(*header);
        }
    }
    // Reached when no account was found, and also when the account shows no Archive and can't be
    // expanded further.
    if (chosen && !chosen->empty()) {
        return MailboxSidebar::step(*chosen, rows, skipExpanding);
    }
    return MailboxSidebarStep::notFound();
}

} // namespace kestrova::GoToArchive
