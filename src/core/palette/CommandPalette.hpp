#pragma once

#include "core/commands/Command.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/matching/FuzzyKeys.hpp"
#include "core/matching/FuzzyText.hpp"
#include "core/palette/PaletteAction.hpp"
#include "core/palette/PaletteItem.hpp"
#include "core/palette/PaletteRow.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

/// Everything one opening of the Command Palette can offer, each prepared once for matching, and
/// the rows it shows for a query. A value: rebuilt when the mailbox lists arrive, never changed.
class CommandPalette {
public:
    /// The recent rows an empty query shows.
    static constexpr std::size_t recentCount = 3;

    /// `layout` is nullptr when no keyboard layout could be scanned. `recents` are newest first.
    CommandPalette(const EffectiveKeymap& keymap, const LayoutFallback* layout,
                   const std::vector<MailboxEntry>& goTo, const std::vector<MailboxEntry>& fileTo,
                   std::vector<PaletteItem> recents);

    /// The Commands the palette offers, in catalogue order.
    static const std::vector<Command>& listedCommands();
    /// The words besides its title that find a Command or an action.
    static std::vector<std::string> searchWords(Command command);
    static std::vector<std::string> searchWords(PaletteAction action);
    /// The verb of the mode, a blank and the mailbox's name.
    static std::string mailboxTitle(const MailboxEntry& entry, MailboxPickerMode mode);
    /// Which mailbox list a query searches, by its first word: "mo", "mov" or "move" the move-to
    /// list, "co", "cop" or "copy" the copy-to list, anything else the Go to list.
    static MailboxPickerMode mailboxMode(std::string_view query);

    /// The candidate lists a row can come from.
    enum class Source { commands, goTo, moveTo, copyTo, actions };
    /// Where a row's candidate is: rows are ranked by place, and made only when drawn.
    struct Place {
        Source source = Source::commands;
        std::size_t index = 0;
        /// Shown in the Recent section rather than its own.
        bool recent = false;
        bool operator==(const Place&) const = default;
    };
    /// The rows for a query, as places in the order shown.
    struct Ranking {
        FuzzyKeys keys;
        std::vector<Place> places;
    };

    /// The text that choosing the action puts into the search field instead of running it.
    std::optional<std::string> fill(PaletteAction action) const;
    /// The rows for the search field's text, the best section first.
    std::vector<PaletteRow> rows(std::string_view query) const;
    /// `rows` by place, without making any row.
    Ranking ranking(std::string_view query) const;
    /// The row at `position` of the ranking, with its highlights.
    PaletteRow row(const Ranking& ranking, std::size_t position) const;
    /// What the row at `position` of the ranking stands for, without making the row.
    const PaletteItem& item(const Ranking& ranking, std::size_t position) const;
    /// The section the row at `position` of the ranking shows under, without making the row.
    PaletteSection section(const Ranking& ranking, std::size_t position) const;

    const std::vector<PaletteItem>& recents() const { return recents_; }

private:
    struct Candidate {
        PaletteRow row;
        FuzzyText text;
        std::vector<std::string> words;
        std::vector<std::string> typedKeys;
        /// Mailboxes only: the verb and the whole display path.
        std::optional<FuzzyText> path;
    };
    struct Scored;

    static std::vector<Candidate> mailboxes(const std::vector<MailboxEntry>& entries, MailboxPickerMode mode);
    static Source mailboxSource(MailboxPickerMode mode);
    const std::vector<Candidate>& candidates(Source source) const;
    const Candidate& candidate(const Place& place) const { return candidates(place.source)[place.index]; }

    std::vector<Place> emptyQueryPlaces() const;
    std::vector<Place> queryPlaces(const FuzzyKeys& keys, std::string_view query) const;
    /// The place of the candidate the current lists offer for a remembered item; a mailbox is
    /// recognised by its display path alone.
    std::optional<Place> offered(const PaletteItem& item) const;

    std::vector<Candidate> commands_;
    std::vector<Candidate> actions_;
    std::vector<Candidate> goTo_;
    std::vector<Candidate> moveTo_;
    std::vector<Candidate> copyTo_;
    std::vector<PaletteItem> recents_;
};

} // namespace kestrova
