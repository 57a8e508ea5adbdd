/*
 * Turns the text of a search field into ranked rows of Commands, mailboxes and actions. The
 * constructor builds the candidates once, each with its finished row and the texts a query is
 * matched against; the const methods only read those lists. `ranking` takes one of two paths:
 * without keys, the recents followed by the full lists; with keys, scored candidates grouped by
 * list. Its result holds places, a list and an index each, which `row`, `item` and `section`
 * resolve later, so a ranking has meaning only with the palette that made it.
 */
#include "core/palette/CommandPalette.hpp"

#include "core/commands/CommandCatalog.hpp"
#include "core/keymap/CommandKeyLabels.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/matching/FuzzyMatch.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <unicode/uchar.h>
#include <utility>

namespace kestrova {

namespace {

/// Commands that only make sense outside the palette, or that it offers as its own actions.
constexpr std::array unlistedCommands{
    Command::moveTo,         Command::copyTo,          Command::toggleSelect, Command::send,
    Command::sendAndArchive, Command::copyMessageLink, Command::insertSnippet};

// Added to the fuzzy rank when the compacted query equals one of the candidate's typed keys, or
// used alone when the title does not match: rank 30 with a key hit gives 1030, a hit without a
// title match 1000.
constexpr int typedKeyHit = 1000;
// A flat score, so candidates found only by word prefixes tie and stay in list order.
constexpr int wordPrefixScore = 1;
constexpr std::string_view detailSeparator = " \u25B8 ";

// The views point at string literals and stay valid for the whole run. The wording feeds both the
// row title and the path text, so changing it changes what a query matches.
std::string_view verb(MailboxPickerMode mode) {
    switch (mode) {
    case MailboxPickerMode::moveTo:
        return "Move to";
    case MailboxPickerMode::copyTo:
        return "Copy to";
    case MailboxPickerMode::goTo:
        return "Go to";
    }
    return {};
}

// The mask of the scalar's general category is tested against letters, marks and numbers together.
// Marks count so that a base letter followed by a combining accent stays in one word.
bool isAlphanumericScalar(char32_t scalar) {
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

/// The title lower-cased and cut at every scalar that is no letter, mark or number, then the extra
/// words; empty pieces are dropped, repeats stay.
std::vector<std::string> words(std::string_view title, const std::vector<std::string>& extra) {
    // "Move to…" with the extra words "file" and "folder" gives "move", "to", "file", "folder".
    // The extra words are copied as they are, so they must be lower-case already: the query words
    // they are compared with are lower-cased.
    std::vector<std::string> result;
    std::u32string piece;
    for (char32_t scalar : text::scalars(text::lowercased(title))) {
        if (isAlphanumericScalar(scalar)) {
            piece.push_back(scalar);
        } else if (!piece.empty()) {
            result.push_back(text::fromScalars(piece));
            piece.clear();
        }
    }
    // The loop stores a piece only when a separator follows it, so a title ending in a letter
    // still has its last word pending here.
    if (!piece.empty()) {
        result.push_back(text::fromScalars(piece));
    }
    std::copy_if(extra.begin(), extra.end(), std::back_inserter(result),
                 [](const std::string& word) { return !word.empty(); });
    return result;
}

/// The text typed for each of the Command's keys: a sequence's two characters run together;
/// Return and Escape type nothing and are left out.
std::vector<std::string> typedKeys(Command command, const EffectiveKeymap& keymap) {
    // Bindings with the characters "g" and "i" give "gi", which `queryPlaces` compares whole with
    // the query stripped of white space, so both "gi" and "g i" hit.
    std::vector<std::string> result;
    for (const KeyBinding& binding : keymap.bindings(command)) {
        std::string typed;
        for (const std::string& character : binding.characters()) {
            typed += character;
        }
        if (!typed.empty()) {
            result.push_back(std::move(typed));
        }
    }
    return result;
}

/// The pieces of `text` between white-space scalars.
std::vector<std::string> splitAtWhiteSpace(std::string_view text) {
    // Leading, trailing and repeated white space yield no empty pieces: "  move  work " gives
    // "move" and "work". Punctuation stays in its piece, unlike in `words`.
    std::vector<std::string> result;
    std::u32string piece;
    for (char32_t scalar : text::scalars(text)) {
        if (!text::isWhiteSpace(scalar)) {
            piece.push_back(scalar);
        } else if (!piece.empty()) {
            result.push_back(text::fromScalars(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) {
        result.push_back(text::fromScalars(piece));
    }
    return result;
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string result;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index > 0) {
            result += separator;
        }
        result += pieces[index];
    }
    return result;
}

} // namespace

/// A candidate that qualified, by its place in its list.
struct CommandPalette::Scored {
    // The index is kept beside the score because sorting moves the entry away from its position in
    // the candidate list.
    int score;
    std::size_t index;
};

// `fileTo` is prepared twice, once per filing mode, since the verb is part of the title and of the
// matched text. The recents are stored unfiltered; `emptyQueryPlaces` decides which of them the
// current lists still offer.
CommandPalette::CommandPalette(const EffectiveKeymap& keymap, const LayoutFallback* layout,
                               const std::vector<MailboxEntry>& goTo, const std::vector<MailboxEntry>& fileTo,
                               std::vector<PaletteItem> recents)
    : goTo_(mailboxes(goTo, MailboxPickerMode::goTo)), moveTo_(mailboxes(fileTo, MailboxPickerMode::moveTo)),
      copyTo_(mailboxes(fileTo, MailboxPickerMode::copyTo)), recents_(std::move(recents)) {
    for (Command command : listedCommands()) {
        const std::string title = CommandCatalog::title(command);
        PaletteRow row{PaletteItem::command(command),
                       PaletteSection::commands,
                       title,
                       {},
                       std::nullopt,
                       CommandKeyLabels::labels(command, keymap, layout)};
        // `title` was copied into the row, so it can still be used here for the fuzzy text and the
        // words. The last field, the path, stays empty for Commands.
        commands_.push_back({std::move(row), FuzzyText(title), words(title, searchWords(command)),
                             typedKeys(command, keymap), std::nullopt});
    }
    for (PaletteAction action : allCases<PaletteAction>()) {
        const std::string actionTitle(title(action));
        // An action borrows the keys of the Command it stands for. `moveTo`, `copyTo` and
        // `copyMessageLink` are unlisted as Commands, so typing one of their keys hits the action
        // row instead. Without a Command, both the labels and the typed keys stay empty.
        const std::optional<Command> actionCommand = command(action);
        PaletteRow row{PaletteItem::action(action),
                       PaletteSection::actions,
                       actionTitle,
                       {},
                       std::nullopt,
                       actionCommand ? CommandKeyLabels::labels(*actionCommand, keymap, layout)
                                     : std::vector<KeyLabel>{}};
        actions_.push_back({std::move(row), FuzzyText(actionTitle), words(actionTitle, searchWords(action)),
                            actionCommand ? typedKeys(*actionCommand, keymap) : std::vector<std::string>{},
                            std::nullopt});
    }
}

const std::vector<Command>& CommandPalette::listedCommands() {
    // Built by the lambda on the first call and shared by later ones. Commands keep the order of
    // the catalogue's sections, which later decides ties in the ranking.
    static const std::vector<Command> listed = [] {
        std::vector<Command> result;
        for (const CommandCatalog::Section& section : CommandCatalog::sections()) {
            std::copy_if(section.commands.begin(), section.commands.end(), std::back_inserter(result),
                         [](Command command) {
                             return std::find(unlistedCommands.begin(), unlistedCommands.end(), command) ==
                                    unlistedCommands.end();
                         });
        }
        return result;
    }();
    return listed;
}

std::vector<std::string> CommandPalette::searchWords(Command command) {
    // These words are matched by prefix against lower-cased query words, so they must be written
    // in lower case; "sp" is enough to reach "spam". There is no default branch, which lets a
    // compiler that warns about unhandled enumerators point out a Command missing here.
    switch (command) {
    case Command::next:
    case Command::nextInConversation:
        return {"down"};
    case Command::previous:
    case Command::previousInConversation:
        return {"up"};
    case Command::expandConversations:
    case Command::collapseConversations:
        return {"thread"};
    case Command::search:
        return {"find"};
    case Command::archive:
    case Command::archiveThenPrevious:
        return {"done"};
    case Command::trash:
        return {"trash", "bin", "remove"};
    case Command::junk:
        return {"spam"};
    case Command::toggleFlag:
        return {"star"};
    case Command::markRead:
    case Command::markUnread:
        return {"seen"};
    case Command::toggleMute:
        return {"silence", "ignore"};
    case Command::snooze:
        return {"remind", "later"};
    case Command::replyLater:
    case Command::goToReplyLater:
        return {"flag", "aside", "hey"};
    case Command::goToFlagged:
        return {"starred"};
    case Command::goToRemindMe:
        return {"snoozed"};
    case Command::goToArchive:
        return {"all", "mail"};
    case Command::goToMailbox:
        return {"label", "folder"};
    case Command::compose:
        return {"write", "compose"};
    case Command::getNewMail:
        return {"refresh", "sync", "check"};
    case Command::showHelp:
        return {"keyboard", "shortcuts", "cheat", "sheet"};
    case Command::reply:
    case Command::replyAll:
    case Command::forward:
    case Command::undo:
    case Command::openMessage:
    case Command::returnToList:
    case Command::goToInbox:
    case Command::goToSent:
    case Command::goToDrafts:
    case Command::moveTo:
    case Command::copyTo:
    case Command::selectAll:
    case Command::deselectAll:
    case Command::toggleSelect:
    case Command::send:
    case Command::sendAndArchive:
    case Command::copyMessageLink:
    case Command::insertSnippet:
    case Command::quickFile:
    case Command::unsubscribeAndBlock:
        break;
    }
    return {};
}

std::vector<std::string> CommandPalette::searchWords(PaletteAction action) {
    switch (action) {
    case PaletteAction::moveTo:
        return {"file", "folder", "mailbox"};
    case PaletteAction::copyTo:
        return {"label", "mailbox"};
    case PaletteAction::copyMessageLink:
        return {"url", "share"};
    case PaletteAction::openSettings:
        return {"settings", "preferences", "options", "configure", "keymap"};
    }
    return {};
}

std::string CommandPalette::mailboxTitle(const MailboxEntry& entry, MailboxPickerMode mode) {
    return std::string(verb(mode)) + " " + entry.name();
}

MailboxPickerMode CommandPalette::mailboxMode(std::string_view query) {
    // Only the first word decides, in any case: "MOV work" selects the move-to list. The word has
    // to be a prefix of the verb, so "moves" falls through to Go to.
    const std::vector<std::string> pieces = splitAtWhiteSpace(query);
    if (pieces.empty()) {
        return MailboxPickerMode::goTo;
    }
    const std::string word = text::lowercased(pieces.front());
    // A single letter is too little to switch lists: "m" and "c" would otherwise pass the prefix
    // tests below and hide the Go to mailboxes.
    if (text::characterCount(word) < 2) {
        return MailboxPickerMode::goTo;
    }
    if (std::string_view("move").starts_with(word)) {
        return MailboxPickerMode::moveTo;
    }
    if (std::string_view("copy").starts_with(word)) {
        return MailboxPickerMode::copyTo;
    }
    return MailboxPickerMode::goTo;
}

// The text returned leads `mailboxMode` to the matching list once it is the query: "move " splits
// into the one word "move". The trailing blank lets the user go on with the mailbox's name. With
// an empty list there is nothing to choose from, so no text is offered.
std::optional<std::string> CommandPalette::fill(PaletteAction action) const {
    if (action == PaletteAction::moveTo && !moveTo_.empty()) {
        return "move ";
    }
    if (action == PaletteAction::copyTo && !copyTo_.empty()) {
        return "copy ";
    }
    return std::nullopt;
}

std::vector<CommandPalette::Candidate> CommandPalette::mailboxes(const std::vector<MailboxEntry>& entries,
                                                                 MailboxPickerMode mode) {
    // Candidates keep the order of `entries`. For the display path "Work", "Projects", "Alpha" in
    // move-to mode, the detail is "Work ▸ Projects" and the path text is "Move to Work Projects
    // Alpha".
    std::vector<Candidate> result;
    result.reserve(entries.size());
    for (const MailboxEntry& entry : entries) {
        const std::vector<std::string>& titles = entry.displayPath;
        const std::string title = mailboxTitle(entry, mode);
        std::optional<std::string> detail;
        // The detail names the parents only, so a top-level mailbox has none; the check also keeps
        // `end() - 1` off an empty path.
        if (titles.size() >= 2) {
            detail = joined(std::vector<std::string>(titles.begin(), titles.end() - 1), detailSeparator);
        }
        std::vector<std::string> pathWords{std::string(verb(mode))};
        pathWords.insert(pathWords.end(), titles.begin(), titles.end());
        PaletteRow row{
            PaletteItem::mailbox(entry, mode), PaletteSection::mailboxes, title, {}, std::move(detail), {}};
        result.push_back(
            {std::move(row), FuzzyText(title), words(title, {}), {}, FuzzyText(joined(pathWords, " "))});
    }
    return result;
}

CommandPalette::Source CommandPalette::mailboxSource(MailboxPickerMode mode) {
    switch (mode) {
    case MailboxPickerMode::moveTo:
        return Source::moveTo;
    case MailboxPickerMode::copyTo:
        return Source::copyTo;
    case MailboxPickerMode::goTo:
        return Source::goTo;
    }
    return Source::goTo;
}

// Returns a reference into the palette, which must outlive its use.
const std::vector<CommandPalette::Candidate>& CommandPalette::candidates(Source source) const {
    switch (source) {
    case Source::commands:
        return commands_;
    case Source::goTo:
        return goTo_;
    case Source::moveTo:
        return moveTo_;
    case Source::copyTo:
        return copyTo_;
    case Source::actions:
        return actions_;
    }
    return commands_;
}

std::vector<PaletteRow> CommandPalette::rows(std::string_view query) const {
    const Ranking ranked = ranking(query);
    std::vector<PaletteRow> result;
    result.reserve(ranked.places.size());
    for (std::size_t position = 0; position < ranked.places.size(); ++position) {
        result.push_back(row(ranked, position));
    }
    return result;
}

// The keys stay in the result because `row` needs them again to find the highlights.
CommandPalette::Ranking CommandPalette::ranking(std::string_view query) const {
    Ranking result{FuzzyKeys::of(query), {}};
    result.places = result.keys.empty() ? emptyQueryPlaces() : queryPlaces(result.keys, query);
    return result;
}

// `position` must be less than the number of places; it is not checked. The prepared row is
// copied, so changing the section or the highlights leaves the candidate as it was. Highlights are
// worked out here, per row made, while ranking asks for ranks alone.
PaletteRow CommandPalette::row(const Ranking& ranking, std::size_t position) const {
    const Place& place = ranking.places[position];
    const Candidate& found = candidate(place);
    PaletteRow result = found.row;
    if (place.recent) {
        result.section = PaletteSection::recent;
    } else if (!ranking.keys.empty()) {
        // Only a match on the title itself lights letters of it.
        if (auto fuzzy = FuzzyMatch::score(ranking.keys, found.text)) {
            result.highlights = std::move(fuzzy->positions);
        }
    }
    return result;
}

// The reference points into the palette's own candidate, not into the ranking.
const PaletteItem& CommandPalette::item(const Ranking& ranking, std::size_t position) const {
    return candidate(ranking.places[position]).row.item;
}

PaletteSection CommandPalette::section(const Ranking& ranking, std::size_t position) const {
    const Place& place = ranking.places[position];
    return place.recent ? PaletteSection::recent : candidate(place).row.section;
}

std::vector<CommandPalette::Place> CommandPalette::queryPlaces(const FuzzyKeys& keys,
                                                               std::string_view query) const {
    // The typed-key test compares the query as typed: a capital is no hit for a lower-case key.
    const std::string compact = text::removingWhiteSpaceCharacters(query);
    const std::vector<std::string> queryWords = splitAtWhiteSpace(text::lowercased(query));

    // The tests run from strongest to weakest, and the first that succeeds settles the score:
    // title match, typed key, word prefixes, then the mailbox path. The query "share" scores 1 for
    // the Copy Message Link action through its search word if the title itself does not match. No
    // result drops the candidate.
    auto score = [&](const Candidate& candidate) -> std::optional<int> {
        const bool hit = std::find(candidate.typedKeys.begin(), candidate.typedKeys.end(), compact) !=
                         candidate.typedKeys.end();
        if (const auto fuzzy = FuzzyMatch::rank(keys, candidate.text)) {
            return *fuzzy + (hit ? typedKeyHit : 0);
        }
        if (hit) {
            return typedKeyHit;
        }
        // Each query word must begin some candidate word, in any order, and two may begin the same
        // one: "link cop" fits "copy message link". Without the emptiness test, a candidate
        // lacking words would pass for a query lacking words.
        const bool everyWordPrefixes =
            !candidate.words.empty() &&
            std::all_of(queryWords.begin(), queryWords.end(), [&](const std::string& word) {
                return std::any_of(
                    candidate.words.begin(), candidate.words.end(),
                    [&](const std::string& candidateWord) { return candidateWord.starts_with(word); });
            });
        if (everyWordPrefixes) {
            return wordPrefixScore;
        }
        // A mailbox found through its parents: the positions fall in the path, not in the title.
        if (candidate.path) {
            return FuzzyMatch::rank(keys, *candidate.path);
        }
        return std::nullopt;
    };

    struct Group {
        int best;
        Source source;
        std::vector<Scored> scored;
    };
    std::vector<Group> groups;
    // A query searches just one of the three mailbox lists, so a mailbox is not shown under
    // several verbs at once.
    for (const Source source : {Source::commands, mailboxSource(mailboxMode(query)), Source::actions}) {
        const std::vector<Candidate>& list = candidates(source);
        std::vector<Scored> scored;
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (const auto found = score(list[index])) {
                scored.push_back({*found, index});
            }
        }
        // A list without matches forms no group; `front()` below needs at least one entry.
        if (scored.empty()) {
            continue;
        }
        // Stable, so equal scores keep the order of the candidate list.
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored& left, const Scored& right) { return left.score > right.score; });
        // Braced initialisers are evaluated left to right, so the best score is read before the
        // vector is moved away.
        groups.push_back({scored.front().score, source, std::move(scored)});
    }
    // The groups are in section order already, so a stable sort keeps that order on ties.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& left, const Group& right) { return left.best > right.best; });
    // Groups are written out whole, so sections never interleave. If the mailboxes score 1005 and
    // 1 and the best Command scores 40, both mailboxes still come before that Command.
    std::vector<Place> result;
    for (const Group& group : groups) {
        for (const Scored& entry : group.scored) {
            result.push_back({group.source, entry.index, false});
        }
    }
    return result;
}

// Resolves the recents first, then appends the Commands, the Go to mailboxes and the actions
// without those already shown. A recent move-to or copy-to choice therefore appears in the Recent
// section alone, as its list is not among the three.
std::vector<CommandPalette::Place> CommandPalette::emptyQueryPlaces() const {
    std::vector<Place> recentPlaces;
    const auto isRecent = [&](const PaletteItem& item) {
        return std::any_of(recentPlaces.begin(), recentPlaces.end(),
                           [&](const Place& taken) { return candidate(taken).row.item == item; });
    };
    for (const PaletteItem& item : recents_) {
        // Counts accepted places, not items looked at: a remembered item that is no longer offered
        // does not use up one of the three slots.
        if (recentPlaces.size() == recentCount) {
            break;
        }
        std::optional<Place> place = offered(item);
        // Compares the current candidates rather than the remembered items, because two remembered
        // mailboxes with the same display path resolve to one candidate.
        if (place && !isRecent(candidate(*place).row.item)) {
            place->recent = true;
            recentPlaces.push_back(*place);
        }
    }
    std::vector<Place> result = recentPlaces;
    for (const Source source : {Source::commands, Source::goTo, Source::actions}) {
        const std::vector<Candidate>& list = candidates(source);
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (!isRecent(list[index].row.item)) {
                result.push_back({source, index, false});
            }
        }
    }
    return result;
}

// The remembered mode selects the list, so a move-to choice never resolves to a Go to row. The
// place leads to the current candidate, whose entry may differ from the remembered one in anything
// but its path.
std::optional<CommandPalette::Place> CommandPalette::offered(const PaletteItem& item) const {
    if (const PaletteItem::Mailbox* mailbox = item.asMailbox()) {
        const Source source = mailboxSource(mailbox->mode);
        const std::vector<Candidate>& list = candidates(source);
        for (std::size_t index = 0; index < list.size(); ++index) {
            // `asMailbox` cannot be null here: the three mailbox lists are filled by `mailboxes`,
            // which makes mailbox items only.
            if (list[index].row.item.asMailbox()->entry.displayPath == mailbox->entry.displayPath) {
                return Place{source, index, false};
            }
        }
        return std::nullopt;
    }
    for (const Source source : {Source::commands, Source::actions}) {
        const std::vector<Candidate>& list = candidates(source);
        for (std::size_t index = 0; index < list.size(); ++index) {
            // Commands and actions are compared as whole items; a remembered Command outside
            // `listedCommands` finds no place.
            if (list[index].row.item == item) {
                return Place{source, index, false};
            }
        }
    }
    return std::nullopt;
}

} // namespace kestrova
