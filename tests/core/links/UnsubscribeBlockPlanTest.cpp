/*
 * Checks the decision made before senders are unsubscribed and blocked: from the number of
 * selected messages, the sender groups and the known correspondents, plan() fails with a toast,
 * asks a question or goes ahead. A second test checks that the settings note shows the chord from
 * the keymap in force.
 */
#include "core/links/UnsubscribeBlockPlan.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

#include <gtest/gtest.h>

namespace kestrova::UnsubscribeBlock {
namespace {

// Numbering starts at 1, so three[2] is the sender s3@x.
std::vector<SenderGroup> groups(int count) {
    std::vector<SenderGroup> result;
    for (int index = 1; index <= count; ++index) {
        result.push_back(
            {Sender("s" + std::to_string(index) + "@x", "Sender " + std::to_string(index)), index});
    }
    return result;
}

using Correspondents = std::optional<std::set<std::string>>;

// An empty selection fails first, even with a group present; then come no groups at all and more
// than 10 senders. A single sender goes ahead only when the correspondents are known and do not
// include it. Two or more senders lead to a question in every case here, naming known
// correspondents in group order: {s3, s1} is shown as s1, s3. The limit and the question count
// senders, not messages.
TEST(UnsubscribeBlockPlan, AppliesItsRulesInOrder) {
    const auto one = groups(1);
    const auto two = groups(2);
    const auto three = groups(3);
    const struct {
        int selected;
        std::vector<SenderGroup> groups;
        Correspondents correspondents;
        Plan plan;
    } cases[] = {
        {0, one, std::nullopt,
         Plan::fail(FailureReason::nothingSelected, FailureToast::selectMessageFirst())},
        {3,
         {},
         std::nullopt,
         Plan::fail(FailureReason::onlyOwnMessages, FailureToast::unsubscribeBlock(OnlyOwnMessages{}))},
        {11, groups(11), std::set<std::string>{},
         Plan::fail(FailureReason::tooManySenders, FailureToast::unsubscribeBlock(TooManySenders{11}))},
        {1, one, std::nullopt, Plan::ask(oneQuestion(one[0].sender, std::nullopt), one)},
        {1, one, std::set<std::string>{"s1@x"}, Plan::ask(oneQuestion(one[0].sender, true), one)},
        {1, one, std::set<std::string>{}, Plan::go(one)},
        {2, one, std::set<std::string>{"other@x"}, Plan::go(one)},
        {2, two, std::set<std::string>{}, Plan::ask(severalQuestion(2, {}), two)},
        {2, two, std::nullopt, Plan::ask(severalQuestion(2, {}), two)},
        {5, three, std::set<std::string>{"s3@x", "s1@x"},
         Plan::ask(severalQuestion(3, {three[0].sender, three[2].sender}), three)},
        {10, groups(10), std::nullopt, Plan::ask(severalQuestion(10, {}), groups(10))},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(plan(testCase.selected, testCase.groups, testCase.correspondents), testCase.plan)
            << testCase.selected << " selected, " << testCase.groups.size() << " groups";
    }
    EXPECT_EQ(text(TooManySenders{11}), "11 senders selected: Unsubscribe & Block takes at most 10");
}

TEST(UnsubscribeBlockPlan, SettingsNoteNamesTheChordInForce) {
    const std::string rest =
        " unsubscribes from the selected messages’ senders where they offer a way, blocks them in Mail and "
        "archives their mail in the mailbox shown. z brings the mail back. A block also stops their calls "
        "and "
        "messages; undo it in Mail ▸ Settings ▸ Junk Mail ▸ Blocked.";
    EXPECT_EQ(settingsNote(EffectiveKeymap::gmail()), "⌘U" + rest);
    // The override replaces ⌘U in the note, and option is printed before command although the
    // modifiers are listed the other way round here.
    KeyOverrides overrides;
    overrides.chords.emplace(ChordAction::unsubscribeAndBlock,
                             KeyChord(Modifiers{Modifiers::command, Modifiers::option}, "B"));
    const EffectiveKeymap changed(BaseKeymap::gmail, overrides, ReplyKey::reply, SendKey::send, {});
    EXPECT_EQ(settingsNote(changed), "⌥⌘B" + rest);
}

} // namespace
} // namespace kestrova::UnsubscribeBlock
