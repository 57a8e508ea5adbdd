#include "core/panes/BehaviorNotes.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "support/KeyBindingFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

EffectiveKeymap keymap(BaseKeymap base, std::map<Command, std::vector<KeyBinding>> bindings = {},
                       ReplyKey replyKey = ReplyKey::reply) {
    KeyOverrides overrides;
    overrides.bindings = std::move(bindings);
    return EffectiveKeymap(base, overrides, replyKey, SendKey::send, {});
}

TEST(BehaviorNotes, ReplyKeyNamesTheKeysInTheOptionsOrder) {
    const struct {
        EffectiveKeymap keymap;
        std::string note;
    } cases[] = {
        {keymap(BaseKeymap::gmail), "r replies to the sender and a replies to everyone."},
        {keymap(BaseKeymap::gmail, {}, ReplyKey::replyAll),
         "r replies to everyone and Shift+R replies to the sender."},
        {keymap(BaseKeymap::superhuman),
         "r replies to the sender and Return in a message replies to everyone."},
        {keymap(BaseKeymap::none), "Reply and Reply all have no keys in the None Keymap."},
        {keymap(BaseKeymap::gmail, {{Command::reply, {}}}), "a replies to everyone. Reply has no key."},
        {keymap(BaseKeymap::gmail, {{Command::replyAll, {}}}),
         "r replies to the sender. Reply all has no key."},
        {keymap(BaseKeymap::superhuman, {{Command::replyAll, {KeyBinding::returnKey()}}}, ReplyKey::replyAll),
         "Return in a message replies to everyone and Shift+R replies to the sender."},
        {keymap(BaseKeymap::gmail,
                {{Command::replyAll, bindingList({"Y"})}, {Command::reply, bindingList({"t"})}}),
         "t replies to the sender and Shift+Y replies to everyone."},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(BehaviorNotes::replyKey(testCase.keymap), testCase.note);
    }
}

TEST(BehaviorNotes, AfterArchiveAndArchiveMailboxNameTheirCommandsKey) {
    const std::string afterArchive =
        "Also after delete, junk, move and snooze, once the message leaves the list.";
    const std::string archiveFallback =
        "When the selected message’s account has no Archive, Go to Archive opens this mailbox.";
    const struct {
        EffectiveKeymap keymap;
        std::string afterArchive;
        std::string archiveMailbox;
    } cases[] = {
        {keymap(BaseKeymap::gmail), afterArchive + " [ always shows the newer one.",
         "g a opens the Archive of the selected message’s account (All Mail on Gmail accounts). When there "
         "isn’t "
         "one, it opens this mailbox."},
        {keymap(BaseKeymap::superhuman), afterArchive,
         "g a opens the Archive of the selected message’s account "
         "(All Mail on Gmail accounts). When there isn’t one, it "
         "opens this mailbox."},
        {keymap(BaseKeymap::none), afterArchive, archiveFallback},
        {keymap(BaseKeymap::gmail, {{Command::archiveThenPrevious, bindingList({"y", "["})}}),
         afterArchive + " y always shows the newer one.",
         "g a opens the Archive of the selected message’s "
         "account (All Mail on Gmail accounts). When there "
         "isn’t one, it opens this mailbox."},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(BehaviorNotes::afterArchive(testCase.keymap), testCase.afterArchive);
        EXPECT_EQ(BehaviorNotes::archiveMailbox(testCase.keymap), testCase.archiveMailbox);
    }
}

} // namespace
} // namespace kestrova
