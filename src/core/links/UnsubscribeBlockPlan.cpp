/*
 * Decides whether a run stops, asks or goes ahead, and words the Settings note. The selection is
 * tested first, then the number of sender groups, then past correspondence. Only a lone sender
 * known not to have been written to goes ahead without a question.
 */
#include "core/links/UnsubscribeBlockPlan.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

namespace kestrova::UnsubscribeBlock {

Plan plan(int selectedCount, const std::vector<SenderGroup>& groups,
          const std::optional<std::set<std::string>>& correspondents) {
    if (selectedCount <= 0) {
        return Plan::fail(FailureReason::nothingSelected, FailureToast::selectMessageFirst());
    }
    if (groups.empty()) {
        return Plan::fail(FailureReason::onlyOwnMessages, FailureToast::unsubscribeBlock(OnlyOwnMessages{}));
    }
    const int count = static_cast<int>(groups.size());
    if (count > senderCap) {
        return Plan::fail(FailureReason::tooManySenders,
                          FailureToast::unsubscribeBlock(TooManySenders{count}));
    }
    // Also false when the correspondents are unknown, so the single-sender branch has to test for
    // that before it relies on this.
    const auto wroteTo = [&](const SenderGroup& group) {
        return correspondents && correspondents->contains(group.sender.address);
    };
    if (count == 1) {
        const SenderGroup& only = groups.front();
        if (!correspondents) {
            return Plan::ask(oneQuestion(only.sender, std::nullopt), groups);
        }
        if (wroteTo(only)) {
            return Plan::ask(oneQuestion(only.sender, true), groups);
        }
        return Plan::go(groups);
    }
    std::vector<Sender> written;
    for (const SenderGroup& group : groups) {
        if (wroteTo(group)) {
            written.push_back(group.sender);
        }
    }
    // Two or more senders always lead to a question. `written` is empty both when none was written
    // to and when that is unknown.
    return Plan::ask(severalQuestion(count, written), groups);
}

std::string settingsNote(const EffectiveKeymap& keymap) {
    return keymap.chord(ChordAction::unsubscribeAndBlock).label() +
           " unsubscribes from the selected messages’ senders where they offer a way, blocks them in Mail "
           "and archives their mail in the mailbox shown. z brings the mail back. A block also stops their "
           "calls and messages; undo it in Mail ▸ Settings ▸ Junk Mail ▸ Blocked.";
}

} // namespace kestrova::UnsubscribeBlock
