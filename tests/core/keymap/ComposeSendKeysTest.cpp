/*
 * Checks which key presses count as send and which as send and archive. Both predicates read the
 * chords of the keymap passed in, so the same ⌘Return changes meaning with the send key option.
 */
#include "core/keymap/ComposeSendKeys.hpp"

#include "support/core/keys/KeyPresses.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(ComposeSendKeys, MatchesTheSendChordsInForce) {
    const Modifiers commandShift{Modifiers::command, Modifiers::shift};
    const EffectiveKeymap& sending = EffectiveKeymap::gmail();
    EXPECT_TRUE(ComposeSend::isSendKey(press("\r", Modifiers::command), sending));
    // Modifiers must match exactly: Caps Lock on top of Command is enough to reject the press.
    EXPECT_FALSE(
        ComposeSend::isSendKey(press("\r", Modifiers{Modifiers::command, Modifiers::capsLock}), sending));
    EXPECT_FALSE(ComposeSend::isSendKey(press("\r", commandShift), sending));
    EXPECT_TRUE(ComposeSend::isSendAndArchiveKey(press("\r", commandShift), sending));
    EXPECT_FALSE(ComposeSend::isSendAndArchiveKey(press("\r", Modifiers::command), sending));

    KeyOverrides overrides;
    // With ⌘Return given to sendAndArchive, this stored chord goes to plain send, so ⌘⇧S is
    // expected to send.
    overrides.chords.emplace(ChordAction::sendAndArchive, KeyChord::parse("⌘⇧S").value());
    const EffectiveKeymap archiving(BaseKeymap::gmail, overrides, ReplyKey::reply, SendKey::sendAndArchive,
                                    {});
    EXPECT_TRUE(ComposeSend::isSendAndArchiveKey(press("\r", Modifiers::command), archiving));
    EXPECT_TRUE(ComposeSend::isSendKey(press("S", commandShift), archiving));
    EXPECT_FALSE(ComposeSend::isSendKey(press("\r", Modifiers::command), archiving));
}

} // namespace
} // namespace kestrova
