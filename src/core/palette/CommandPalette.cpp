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

constexpr int typedKeyHit = 1000;
constexpr int wordPrefixScore = 1;
constexpr std::string_view detailSeparator = " \u25B8 ";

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

bool isAlphanumericScalar(char32_t scalar) {
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

/// The title lower-cased and cut at every scalar that is no letter, mark or number, then the extra
/// words; empty pieces are dropped, repeats stay.
std::vector<std::string> words(std::string_view title, const std::vector<std::string>& extra) {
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

/// A candidate that qualified; its row is copied only once the order is known.
struct CommandPalette::Scored {
    int score;
    std::size_t index;
    std::vector<int> highlights;
};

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
        commands_.push_back({std::move(row), FuzzyText(title), words(title, searchWords(command)),
                             typedKeys(command, keymap), std::nullopt});
    }
    for (PaletteAction action : allCases<PaletteAction>()) {
        const std::string actionTitle(title(action));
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
    default:
        return {};
    }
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
    const std::vector<std::string> pieces = splitAtWhiteSpace(query);
    if (pieces.empty()) {
        return MailboxPickerMode::goTo;
    }
    const std::string word = text::lowercased(pieces.front());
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
    std::vector<Candidate> result;
    result.reserve(entries.size());
    for (const MailboxEntry& entry : entries) {
        const std::vector<std::string>& titles = entry.displayPath;
        const std::string title = mailboxTitle(entry, mode);
        std::optional<std::string> detail;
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

const std::vector<CommandPalette::Candidate>&
CommandPalette::mailboxCandidates(MailboxPickerMode mode) const {
    switch (mode) {
    case MailboxPickerMode::moveTo:
        return moveTo_;
    case MailboxPickerMode::copyTo:
        return copyTo_;
    case MailboxPickerMode::goTo:
        return goTo_;
    }
    return goTo_;
}

std::vector<PaletteRow> CommandPalette::rows(std::string_view query) const {
    const std::vector<std::string> keys = FuzzyMatch::queryKeys(query);
    if (keys.empty()) {
        return emptyQueryRows();
    }
    // The typed-key test compares the query as typed: a capital is no hit for a lower-case key.
    const std::string compact = text::removingWhiteSpaceCharacters(query);
    const std::vector<std::string> queryWords = splitAtWhiteSpace(text::lowercased(query));

    auto score = [&](const Candidate& candidate) -> std::optional<std::pair<int, std::vector<int>>> {
        const bool hit = std::find(candidate.typedKeys.begin(), candidate.typedKeys.end(), compact) !=
                         candidate.typedKeys.end();
        if (auto fuzzy = FuzzyMatch::score(keys, candidate.text)) {
            return std::pair(fuzzy->score + (hit ? typedKeyHit : 0), std::move(fuzzy->positions));
        }
        if (hit) {
            return std::pair(typedKeyHit, std::vector<int>{});
        }
        const bool everyWordPrefixes =
            !candidate.words.empty() &&
            std::all_of(queryWords.begin(), queryWords.end(), [&](const std::string& word) {
                return std::any_of(
                    candidate.words.begin(), candidate.words.end(),
                    [&](const std::string& candidateWord) { return candidateWord.starts_with(word); });
            });
        if (everyWordPrefixes) {
            return std::pair(wordPrefixScore, std::vector<int>{});
        }
        // A mailbox found through its parents: the positions fall in the path, not in the title.
        if (candidate.path) {
            if (const auto byPath = FuzzyMatch::score(keys, *candidate.path)) {
                return std::pair(byPath->score, std::vector<int>{});
            }
        }
        return std::nullopt;
    };

    struct Group {
        int best;
        std::vector<PaletteRow> rows;
    };
    std::vector<Group> groups;
    const std::pair<const std::vector<Candidate>*, PaletteSection> lists[] = {
        {&commands_, PaletteSection::commands},
        {&mailboxCandidates(mailboxMode(query)), PaletteSection::mailboxes},
        {&actions_, PaletteSection::actions},
    };
    for (const auto& [candidates, section] : lists) {
        std::vector<Scored> scored;
        for (std::size_t index = 0; index < candidates->size(); ++index) {
            const Candidate& candidate = (*candidates)[index];
            if (auto found = score(candidate)) {
                scored.push_back({found->first, index, std::move(found->second)});
            }
        }
        if (scored.empty()) {
            continue;
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored& left, const Scored& right) { return left.score > right.score; });
        Group group{scored.front().score, {}};
        group.rows.reserve(scored.size());
        for (Scored& entry : scored) {
            PaletteRow& row = group.rows.emplace_back((*candidates)[entry.index].row);
            row.section = section;
            row.highlights = std::move(entry.highlights);
        }
        groups.push_back(std::move(group));
    }
    // The groups are in section order already, so a stable sort keeps that order on ties.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& left, const Group& right) { return left.best > right.best; });
    std::vector<PaletteRow> result;
    for (Group& group : groups) {
        std::move(group.rows.begin(), group.rows.end(), std::back_inserter(result));
    }
    return result;
}

std::vector<PaletteRow> CommandPalette::emptyQueryRows() const {
    std::vector<PaletteRow> recentRows;
    for (const PaletteItem& item : recents_) {
        if (recentRows.size() == recentCount) {
            break;
        }
        std::optional<PaletteRow> row = offered(item);
        const bool repeated =
            row && std::any_of(recentRows.begin(), recentRows.end(),
                               [&](const PaletteRow& taken) { return taken.item == row->item; });
        if (row && !repeated) {
            row->section = PaletteSection::recent;
            recentRows.push_back(std::move(*row));
        }
    }
    std::vector<PaletteRow> result = recentRows;
    for (const std::vector<Candidate>* candidates : {&commands_, &goTo_, &actions_}) {
        for (const Candidate& candidate : *candidates) {
            const bool isRecent =
                std::any_of(recentRows.begin(), recentRows.end(),
                            [&](const PaletteRow& taken) { return taken.item == candidate.row.item; });
            if (!isRecent) {
                result.push_back(candidate.row);
            }
        }
    }
    return result;
}

std::optional<PaletteRow> CommandPalette::offered(const PaletteItem& item) const {
    if (const PaletteItem::Mailbox* mailbox = item.asMailbox()) {
        for (const Candidate& candidate : mailboxCandidates(mailbox->mode)) {
            if (candidate.row.item.asMailbox()->entry.displayPath == mailbox->entry.displayPath) {
                return candidate.row;
            }
        }
        return std::nullopt;
    }
    for (const std::vector<Candidate>* candidates : {&commands_, &actions_}) {
        for (const Candidate& candidate : *candidates) {
            if (candidate.row.item == item) {
                return candidate.row;
            }
        }
    }
    return std::nullopt;
}

} // namespace kestrova
