/*
 * Checks the display state that the Behavior pane and the archive mailbox row derive from their
 * models. Each state is a snapshot made by of(), so the tests change a model and then build a new
 * one to see the effect. The fake mail reader supplies flag names and mailbox lists.
 */
#include "app/settings/BehaviorPaneState.hpp"

#include "app/settings/ArchiveMailboxState.hpp"
#include "support/app/SettingsModelRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;
using S = BehaviorPaneState::Section;

std::vector<std::string> titles(const std::vector<FlagChoice>& choices) {
    std::vector<std::string> result;
    for (const FlagChoice& choice : choices) {
        result.push_back(choice.title);
    }
    return result;
}

// The system version is an argument of of(), so one rig can serve all three versions. Section
// order is compared too, and snooze has to come last.
TEST(BehaviorPaneState, SnoozeJoinsTheSectionsFromMacOS27On) {
    const std::vector<S> six{S::afterCommand,     S::replying,   S::replyLater,
                             S::unsubscribeBlock, S::prefixKeys, S::goToArchive};
    std::vector<S> seven = six;
    seven.push_back(S::snooze);
    const struct {
        int major;
        std::vector<S> sections;
    } cases[] = {{26, six}, {27, seven}, {28, seven}};
    SettingsModelRig rig;
    const SettingsPaneModels& models = rig.make();
    for (const auto& example : cases) {
        const BehaviorPaneState state =
            BehaviorPaneState::of(*models.settings, *models.system, example.major);
        EXPECT_EQ(state.sections, example.sections) << example.major;
        EXPECT_EQ(state.snoozeHint.has_value(), example.major >= 27) << example.major;
    }
    EXPECT_EQ(title(S::unsubscribeBlock), "Unsubscribe & Block");
    EXPECT_EQ(title(S::snooze), "Snooze");
}

// Before any read the choices use the English color names. Afterwards a title that differs from
// its color is shown with the color behind it, as in "Work (Orange)", one that matches stays
// "Red", and colors missing from the answer keep their English name.
TEST(BehaviorPaneState, FlagChoicesCarryMailsTitlesOnceRead) {
    SettingsModelRig rig;
    const SettingsPaneModels& models = rig.make();
    const std::vector<std::string> english{"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"};
    EXPECT_EQ(titles(BehaviorPaneState::of(*models.settings, *models.system, 26).flagChoices), english)
        << "never read";

    rig.reads->answerAtOnce = true;
    rig.reads->flagNames =
        std::map<FlagColor, std::string>{{FlagColor::orange, "Work"}, {FlagColor::red, "Red"}};
    models.system->readFlagNames();
    const std::vector<FlagChoice> choices =
        BehaviorPaneState::of(*models.settings, *models.system, 26).flagChoices;
    EXPECT_EQ(titles(choices), (std::vector<std::string>{"Red", "Work (Orange)", "Yellow", "Green", "Blue",
                                                         "Purple", "Gray"}));
    // The renamed choice keeps its place and its color, so only the title depends on what Mail
    // answered.
    EXPECT_EQ(choices[1].color, FlagColor::orange);
}

// The notes spell out actual keys, so they have to change with the reply key and with the base
// keymap.
TEST(BehaviorPaneState, NotesFollowTheKeymapInForce) {
    SettingsModelRig rig;
    const SettingsPaneModels& models = rig.make();
    const BehaviorPaneState gmail = BehaviorPaneState::of(*models.settings, *models.system, 26);
    EXPECT_EQ(gmail.replyKeyNote, "r replies to the sender and a replies to everyone.");
    EXPECT_EQ(gmail.replyLaterNote,
              "Shift+L flags the selected messages with this color. g r opens them. s clears the flag once "
              "you’ve replied.");

    models.settings->setReplyKey(ReplyKey::replyAll);
    EXPECT_EQ(BehaviorPaneState::of(*models.settings, *models.system, 26).replyKeyNote,
              "r replies to everyone and Shift+R replies to the sender.");

    models.settings->setBaseKeymap(BaseKeymap::none);
    const BehaviorPaneState none = BehaviorPaneState::of(*models.settings, *models.system, 26);
    EXPECT_EQ(none.replyLaterNote, "Reply Later has no keys in this Keymap.");
    EXPECT_NE(none.afterArchiveNote, gmail.afterArchiveNote);
    // Compares as many bytes as the prefix has. The ⌘ sign takes three bytes in UTF-8, so that is
    // 4 and not 2.
    EXPECT_EQ(none.unsubscribeNote.substr(0, std::string("⌘U").size()), "⌘U");
}

TEST(ArchiveMailboxState, ShowsTheStoredPathAndOffersClearOnlyWhenOneIsSet) {
    SettingsModelRig rig;
    ArchiveMailboxModel& model = *rig.make().archiveMailbox;
    ArchiveMailboxState state = ArchiveMailboxState::of(model);
    EXPECT_EQ(state.subtitle, "None");
    EXPECT_FALSE(state.showsClear);

    // This read stays pending until it is answered below, which is when the spinner shows and
    // choosing is disabled.
    model.readMailboxes();
    state = ArchiveMailboxState::of(model);
    EXPECT_TRUE(state.spinner);
    EXPECT_FALSE(state.chooseEnabled);
    // The path has three titles with "Projects" twice in a row. Once chosen, it is stored and
    // shown with two.
    fixtures::FakeMailReads::answer(
        rig.reads->pendingMailboxes,
        SettingsMailReads::Mailboxes(std::vector{MailboxEntry({"Work", "Projects", "Projects"}, {0, 1, 0})}));
    state = ArchiveMailboxState::of(model);
    EXPECT_FALSE(state.spinner);
    EXPECT_TRUE(state.chooseEnabled);
    ASSERT_TRUE(state.chooser);

    // Choosing also closes the chooser, because the model drops its list.
    model.chooseArchiveMailbox(state.chooser->front());
    state = ArchiveMailboxState::of(model);
    EXPECT_EQ(state.subtitle, "Work › Projects") << "stored without the repeated title";
    EXPECT_TRUE(state.showsClear);
    EXPECT_EQ(state.chooser, std::nullopt);
}

} // namespace
} // namespace kestrova
