#pragma once

#include "core/commands/Command.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/matching/FuzzyText.hpp"
#include "core/palette/PaletteAction.hpp"
#include "core/palette/PaletteItem.hpp"
#include "core/palette/PaletteRow.hpp"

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

    /// The text that choosing the action puts into the search field instead of running it.
    std::optional<std::string> fill(PaletteAction action) const;
    /// The rows for the search field's text, the best section first.
    std::vector<PaletteRow> rows(std::string_view query) const;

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
    const std::vector<Candidate>& mailboxCandidates(MailboxPickerMode mode) const;

    std::vector<PaletteRow> emptyQueryRows() const;
    /// The row the current candidates offer for a remembered item; a mailbox is recognised by its
    /// display path alone.
    std::optional<PaletteRow> offered(const PaletteItem& item) const;

    std::vector<Candidate> commands_;
    std::vector<Candidate> actions_;
    std::vector<Candidate> goTo_;
    std::vector<Candidate> moveTo_;
    std::vector<Candidate> copyTo_;
    std::vector<PaletteItem> recents_;
};

} // namespace kestrova
