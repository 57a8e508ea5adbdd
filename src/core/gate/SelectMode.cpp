/*
 * Works out Select Mode's transitions as plain values: a Command maps to a step, a step is checked
 * against a fresh reading of the list, and the answer is either a new session or an instruction
 * for the caller to carry out. Moving the ring takes `ringTarget` for the row and then
 * `movingRing` for the new session. Toggling takes `toggle` and, after a `Write`, `written` with
 * the resulting selection; without that last call the next `toggle` would find the list differing
 * from the session and answer `SelectionChanged`.
 */
#include "core/gate/SelectMode.hpp"

#include "core/commands/CommandSpec.hpp"

#include <algorithm>

namespace kestrova {

namespace {

bool isPresentAndNonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty();
}

/// The ringed row still shows the message the ring arrived on, and both readings tell messages apart.
bool isSameKnownRow(const std::optional<RowIdentity>& then, const std::optional<RowIdentity>& now) {
    // Two readings with no labels at all would be equal under the defaulted `==`, so both must be
    // known before the comparison counts.
    return then && now && then->isKnown() && now->isKnown() && *then == *now;
}

} // namespace

RowIdentity RowIdentity::fromLabels(const std::map<std::string, std::string, std::less<>>& labels) {
    // A missing label gives nothing, while a present but empty one stays an empty string.
    // `isKnown` treats the two alike, but `==` does not.
    const auto text = [&labels](std::string_view identifier) -> std::optional<std::string> {
        const auto found = labels.find(identifier);
        return found == labels.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // The order must follow the field order subject, date, sender: all three have the same type,
    // so a swap would still compile.
    return {text(subjectIdentifier), text(dateIdentifier), text(senderIdentifier)};
}

bool RowIdentity::isKnown() const {
    return isPresentAndNonEmpty(date) && (isPresentAndNonEmpty(subject) || isPresentAndNonEmpty(sender));
}

std::optional<SelectModeStep> SelectMode::step(Command command, bool active) {
    switch (command) {
    case Command::next:
    case Command::nextInConversation:
        return active ? std::optional(SelectModeStep::moveRing(1)) : std::nullopt;
    case Command::previous:
    case Command::previousInConversation:
        return active ? std::optional(SelectModeStep::moveRing(-1)) : std::nullopt;
    case Command::toggleSelect:
        // The one Command here that yields a step in both states: it opens a session when none is
        // active and toggles the ringed row otherwise.
        return active ? SelectModeStep::toggle() : SelectModeStep::start();
    case Command::openMessage:
        return active ? std::optional(SelectModeStep::open()) : std::nullopt;
    case Command::archive:
    case Command::trash:
    case Command::junk:
    case Command::reply:
    case Command::replyAll:
    case Command::forward:
    case Command::compose:
    case Command::search:
    case Command::toggleFlag:
    case Command::markRead:
    case Command::markUnread:
    case Command::undo:
    case Command::snooze:
    case Command::toggleMute:
    case Command::getNewMail:
    case Command::expandConversations:
    case Command::collapseConversations:
    case Command::returnToList:
    case Command::archiveThenPrevious:
    case Command::goToInbox:
    case Command::goToFlagged:
    case Command::goToSent:
    case Command::goToDrafts:
    case Command::goToRemindMe:
    case Command::goToArchive:
    case Command::moveTo:
    case Command::copyTo:
    case Command::goToMailbox:
    case Command::selectAll:
    case Command::deselectAll:
    case Command::showHelp:
    case Command::send:
    case Command::sendAndArchive:
    case Command::copyMessageLink:
    case Command::replyLater:
    case Command::goToReplyLater:
    case Command::insertSnippet:
    case Command::quickFile:
    case Command::unsubscribeAndBlock:
        break;
    }
    return std::nullopt;
}

bool SelectMode::keepsMode(Command command) {
    return spec(command).effect.is<SelectionEffect::None>();
}

SelectMode::Start SelectMode::start(const MessageListFacts& list,
                                    const std::function<std::optional<RowIdentity>(int)>& identity) {
    // Must come before the ring is chosen, which dereferences `begin()` of the selection.
    if (list.selected.empty()) {
        return Failed{CommandFailure{.reason = FailureReason::nothingSelected,
                                     .toast = FailureToast::selectMessageFirst()}};
    }
    if (list.selected.size() > static_cast<std::size_t>(maxSelection)) {
        // The Command's own failure text ("Can't select") says enough.
        return Failed{CommandFailure{.reason = FailureReason::tooManySelected}};
    }
    // The ring always starts on a selected row. With rows 4, 7 and 9 selected, focus on 7 puts it
    // on 7; focus on 2, or no focus, puts it on 4, the lowest in the ordered set.
    const bool focusIsSelected = list.focusedRow && list.selected.contains(*list.focusedRow);
    const int ring = focusIsSelected ? *list.focusedRow : *list.selected.begin();
    // Without an identity the session still starts, but `toggle` and `open` answer
    // `SelectionChanged` until the ring moves to a row that can be identified.
    return Started{SelectMode{ring, identity ? identity(ring) : std::nullopt, list.selected, list.rowCount}};
}

int SelectMode::ringTarget(int by) const {
    // With no rows the upper bound below would be -1, under the lower bound 0, which `std::clamp`
    // does not allow.
    if (rowCount <= 0) {
        return ring;
    }
    // Wide arithmetic: a ring near the int limits must not overflow on its way to the clamp.
    const long long target = static_cast<long long>(ring) + by;
    // In a list of 10 rows, ring 9 moved by 1 gives 10 and is clamped back to 9.
    return static_cast<int>(std::clamp<long long>(target, 0, rowCount - 1));
}

SelectMode SelectMode::movingRing(int to, std::optional<RowIdentity> identity, int newRowCount) const {
    // Stores `to` as given; the clamping happens in `ringTarget`.
    return SelectMode{to, std::move(identity), selection, newRowCount};
}

SelectMode::Toggle SelectMode::toggle(const std::optional<RowIdentity>& rowNow,
                                      const MessageListFacts& list) const {
    // The new selection is built from the session's own copy and replaces Mail's whole selection,
    // so any difference between the two must stop here or rows selected elsewhere would be lost.
    if (ring >= list.rowCount || !isSameKnownRow(ringIdentity, rowNow) || list.selected != selection) {
        return SelectionChanged{};
    }
    if (selection.contains(ring)) {
        if (selection.size() == 1) {
            // A session never empties the selection: the last toggle ends it with that row kept.
            return ExitKeeping{};
        }
        auto without = selection;
        without.erase(ring);
        return Write{std::move(without)};
    }
    // `start` accepts exactly `maxSelection` rows, so a full session can still remove a row but
    // not add one.
    if (selection.size() >= static_cast<std::size_t>(maxSelection)) {
        return SelectionChanged{};
    }
    auto with = selection;
    with.insert(ring);
    return Write{std::move(with)};
}

SelectMode::Open SelectMode::open(const std::optional<RowIdentity>& rowNow,
                                  const MessageListFacts& list) const {
    // Unlike `toggle`, this does not compare selections, since the result replaces whatever is
    // selected with the ringed row.
    if (ring >= list.rowCount || !isSameKnownRow(ringIdentity, rowNow)) {
        return SelectionChanged{};
    }
    return SelectOnly{ring};
}

SelectMode SelectMode::written(std::set<int> selected, int newRowCount) const {
    // The ring and its identity carry over, because writing a selection does not move the ring.
    return SelectMode{ring, ringIdentity, std::move(selected), newRowCount};
}

bool SelectMode::isChangedElsewhere(const std::set<int>& selectedNow) const {
    return selectedNow != selection;
}

} // namespace kestrova
