/*
 * Checks the sentences that explain reply and archive behavior in terms of the keys a keymap
 * gives. Each case builds a keymap from a base, optional binding overrides and a ReplyKey choice,
 * passes it to BehaviorNotes and compares the full text, so wording, order and punctuation are all
 * fixed here. A command without a key changes the sentence instead of leaving a gap in it.
 */
#include "core/panes/BehaviorNotes.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "support/core/keymap/EffectiveKeymaps.hpp"
#include "support/core/keys/KeyBindingFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(BehaviorNotes, ReplyKeyNamesTheKeysInTheOptionsOrder) {
    // The order follows ReplyKey and not the keys themselves: under replyAll the half about
    // replying to everyone comes first even when its key was rebound to Return. An empty binding
    // list takes a command's keys away, which splits the note into one sentence for the key that
    // is left and one for the command that has none.
    const struct {
        EffectiveKeymap keymap;
        std::string note;
    } cases[] = {
        {keymapWithBindings(BaseKeymap::gmail), "r replies to the sender and a replies to everyone."},
        {keymapWithBindings(BaseKeymap::gmail, {}, ReplyKey::replyAll),
         "r replies to everyone and Shift+R replies to the sender."},
        {keymapWithBindings(BaseKeymap::superhuman),
         "r replies to the sender and Return in a message replies to everyone."},
        {keymapWithBindings(BaseKeymap::none), "Reply and Reply all have no keys in the None Keymap."},
        {keymapWithBindings(BaseKeymap::gmail, {{Command::reply, {}}}),
         "a replies to everyone. Reply has no key."},
        {keymapWithBindings(BaseKeymap::gmail, {{Command::replyAll, {}}}),
         "r replies to the sender. Reply all has no key."},
        {keymapWithBindings(BaseKeymap::superhuman, {{Command::replyAll, {KeyBinding::returnKey()}}},
                            ReplyKey::replyAll),
         "Return in a message replies to everyone and Shift+R replies to the sender."},
        {keymapWithBindings(BaseKeymap::gmail,
                            {{Command::replyAll, bindingList({"Y"})}, {Command::reply, bindingList({"t"})}}),
         "t replies to the sender and Shift+Y replies to everyone."},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(BehaviorNotes::replyKey(testCase.keymap), testCase.note);
    }
}

TEST(BehaviorNotes, AfterArchiveAndArchiveMailboxNameTheirCommandsKey) {
    // Shared opening of the afterArchive texts; a sentence about archiveThenPrevious follows it
    // just when that command has a key.
    const std::string afterArchive =
        "Also after delete, junk, move and snooze, once the message leaves the list.";
    const std::string archiveFallback =
        "When the selected message’s account has no Archive, Go to Archive opens this mailbox.";
    // Where a command has several keys, the note names the first: binding archiveThenPrevious to y
    // and [ turns "[ always shows" into "y always shows". The None keymap has no key for Go to
    // Archive, so archiveMailbox falls back to a text that names the command instead.
    const struct {
        EffectiveKeymap keymap;
        std::string afterArchive;
        std::string archiveMailbox;
    } cases[] = {
        {keymapWithBindings(BaseKeymap::gmail), afterArchive + " [ always shows the newer one.",
         "g a opens the Archive of the selected message’s account (All Mail on Gmail accounts). When there "
         "isn’t "
         "one, it opens this mailbox."},
        {keymapWithBindings(BaseKeymap::superhuman), afterArchive,
         "g a opens the Archive of the selected message’s account "
         "(All Mail on Gmail accounts). When there isn’t one, it "
         "opens this mailbox."},
        {keymapWithBindings(BaseKeymap::none), afterArchive, archiveFallback},
        {keymapWithBindings(BaseKeymap::gmail, {{Command::archiveThenPrevious, bindingList({"y", "["})}}),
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
