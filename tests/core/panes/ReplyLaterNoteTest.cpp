/*
 * Checks the Reply Later note, which is put together from one sentence for each of three commands
 * that has a key. With none of them bound, a fixed sentence takes the place of the whole note.
 */
#include "core/panes/ReplyLaterNote.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "support/core/keymap/EffectiveKeymaps.hpp"
#include "support/core/keys/KeyBindingFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(ReplyLaterNote, NamesTheFirstKeyOfEachReplyLaterCommand) {
    // Empty lists take the Gmail keys away, so this keymap gives the same text as None.
    const std::map<Command, std::vector<KeyBinding>> noKeys{
        {Command::replyLater, {}}, {Command::goToReplyLater, {}}, {Command::toggleFlag, {}}};
    // With both f and F bound, the note names f and leaves out F.
    const struct {
        const char* what;
        EffectiveKeymap keymap;
        std::string note;
    } cases[] = {
        {"all three", keymapWithBindings(BaseKeymap::gmail),
         "Shift+L flags the selected messages with this color. g r opens them. s clears the flag once "
         "you’ve replied."},
        {"only Go to Reply Later",
         keymapWithBindings(BaseKeymap::none, {{Command::goToReplyLater, bindingList({"y"})}}),
         "y opens them."},
        {"the first of two keys",
         keymapWithBindings(BaseKeymap::none, {{Command::toggleFlag, bindingList({"f", "F"})}}),
         "f clears the flag once you’ve replied."},
        {"none of the three", keymapWithBindings(BaseKeymap::gmail, noKeys),
         "Reply Later has no keys in this Keymap."},
        {"no keys at all", keymapWithBindings(BaseKeymap::none), "Reply Later has no keys in this Keymap."},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(ReplyLater::note(example.keymap), example.note) << example.what;
    }
}

} // namespace
} // namespace kestrova
