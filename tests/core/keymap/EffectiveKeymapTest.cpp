/*
 * Checks how a base keymap, the user's overrides, the reply and send options and the filing
 * shortcuts merge into the keys in force. A key goes to its first claimant: filing shortcuts by
 * creation time, then commands in their own order, and a refused or lost key drops out of the
 * list. Lookups follow the key press: command for a single key, prefix and commandAfterPrefix for
 * a sequence, commandForSpecial for Return and Escape in a context. Chords are resolved
 * separately, and the send option decides which action owns ⌘Return.
 */
#include "core/keymap/EffectiveKeymap.hpp"

#include "core/keys/Keymap.hpp"
#include "support/core/keys/KeyBindingFixtures.hpp"
#include "support/core/keys/KeyPresses.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using R = BindingRefusal;

// The id, key and creation time vary because the tests turn on identity, key ownership and order.
// The key is given as text, so "g 1" makes a sequence.
QuickFile quickFile(std::string id, const std::string& key, double created) {
    return QuickFile{.id = std::move(id),
                     .mailbox = {"Receipts"},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = binding(key),
                     .created = created,
                     .stamp = SyncStamp{created, "mac"}};
}

// A command missing from the map keeps its base keys, while one mapped to an empty list loses
// them. The reply and send options stay as they are in EffectiveKeymap::gmail(), so a difference
// from it comes from the overrides or the filing shortcuts.
EffectiveKeymap keymapOverriding(BaseKeymap base, std::map<Command, std::vector<std::string>> overridden,
                                 std::vector<QuickFile> quickFiles = {}) {
    KeyOverrides overrides;
    for (const auto& [command, texts] : overridden) {
        overrides.bindings[command] = bindingList(texts);
    }
    return EffectiveKeymap(base, overrides, ReplyKey::reply, SendKey::send, std::move(quickFiles));
}

TEST(EffectiveKeymap, DefaultIsGmailAsBuilt) {
    // The ready-made Gmail keymap has to match the untouched base table and the character set of
    // the static Keymap, with no special keys and nothing counted as changed.
    const EffectiveKeymap& gmail = EffectiveKeymap::gmail();
    EXPECT_EQ(gmail.base(), BaseKeymap::gmail);
    EXPECT_EQ(gmail.byCommand(), bindings(BaseKeymap::gmail));
    EXPECT_EQ(gmail.changeCount(), 0u);
    EXPECT_TRUE(gmail.quickFiles().empty());
    EXPECT_TRUE(gmail.specials().empty());
    EXPECT_EQ(gmail.characters(), Keymap::characters());
}

TEST(EffectiveKeymap, SingleKeysNeedNoChordModifier) {
    const EffectiveKeymap& gmail = EffectiveKeymap::gmail();
    EXPECT_EQ(gmail.command(press("j")), Command::next);
    EXPECT_EQ(gmail.command(press("j", Modifiers::command)), std::nullopt);
    // Caps Lock blocks a single key just as Command does. Shift is let through because the
    // character already reflects it: "R" finds reply, while "J" is bound to nothing.
    EXPECT_EQ(gmail.command(press("j", Modifiers::capsLock)), std::nullopt);
    EXPECT_EQ(gmail.command(press("J", Modifiers::shift)), std::nullopt);
    EXPECT_EQ(gmail.command(press("R", Modifiers::shift)), Command::reply);
    EXPECT_EQ(gmail.prefix(press("g")), "g");
    EXPECT_EQ(gmail.prefix(press("g", Modifiers::control)), std::nullopt);
    EXPECT_EQ(gmail.commandAfterPrefix("g", press("i")), Command::goToInbox);
    EXPECT_EQ(gmail.commandAfterPrefix("g", press("i", Modifiers::option)), std::nullopt);
    EXPECT_EQ(gmail.commandAfterPrefix("*", press("i")), std::nullopt);
}

TEST(EffectiveKeymap, OverridesMergeByFirstClaim) {
    // Each row overrides one command and gives the keys it should end up with. The expected order
    // can differ from the order asked for: {"]", "x"} is expected as {"x", "]"}, and Escape comes
    // after "u". The key "?" is reserved for help, so trash cannot take it and showHelp keeps it
    // even when its override names "h" alone. Return and Escape can stay with a command that has
    // them in the base keymap, but archive cannot gain Return.
    const struct {
        const char* name;
        BaseKeymap base;
        Command command;
        std::vector<std::string> overriding;
        std::vector<std::string> expected;
    } cases[] = {
        {"a key an earlier Command holds", BaseKeymap::gmail, Command::archive, {"j"}, {}},
        {"a prefix alone", BaseKeymap::gmail, Command::archive, {"g"}, {}},
        {"a sequence after no prefix", BaseKeymap::gmail, Command::archive, {"x y"}, {}},
        {"a key a later Command held", BaseKeymap::gmail, Command::archive, {"]", "x"}, {"x", "]"}},
        {"duplicates collapse", BaseKeymap::gmail, Command::archive, {"w", "w", "g w"}, {"w", "g w"}},
        {"an empty list", BaseKeymap::gmail, Command::archive, {}, {}},
        {"help's key elsewhere", BaseKeymap::gmail, Command::trash, {"?", "y"}, {"y"}},
        {"help keeps its key", BaseKeymap::gmail, Command::showHelp, {"h"}, {"h", "?"}},
        {"a chord-only Command", BaseKeymap::gmail, Command::send, {"w"}, {}},
        {"Return in a keymap without special keys",
         BaseKeymap::gmail,
         Command::openMessage,
         {"o", "Return"},
         {"o"}},
        {"Return for another Command", BaseKeymap::superhuman, Command::archive, {"e", "Return"}, {"e"}},
        {"Return taken away", BaseKeymap::superhuman, Command::openMessage, {"o"}, {"o"}},
        {"Escape kept", BaseKeymap::superhuman, Command::returnToList, {"Escape", "u"}, {"u", "Escape"}},
    };
    for (const auto& testCase : cases) {
        const EffectiveKeymap merged =
            keymapOverriding(testCase.base, {{testCase.command, testCase.overriding}});
        EXPECT_EQ(merged.bindings(testCase.command), bindingList(testCase.expected)) << testCase.name;
        // A command left without keys must be absent from byCommand, not present with an empty
        // list.
        EXPECT_EQ(merged.byCommand().contains(testCase.command), !testCase.expected.empty()) << testCase.name;
        // This goes by the override and not by the outcome: send has no single keys before or
        // after its refused "w", yet it counts as changed.
        EXPECT_TRUE(merged.isChanged(testCase.command)) << testCase.name;
    }
}

TEST(EffectiveKeymap, LosersKeepTheirOtherKeys) {
    // The command next comes earlier and holds "j", so archive does not get it. Losing the key
    // does not bring the base keys back, which leaves "e" unbound, while baseBindings still
    // reports the original pair.
    const EffectiveKeymap stolen = keymapOverriding(BaseKeymap::gmail, {{Command::archive, {"j"}}});
    EXPECT_EQ(stolen.command(press("j")), Command::next);
    EXPECT_EQ(stolen.command(press("e")), std::nullopt);
    EXPECT_EQ(stolen.baseBindings(Command::archive), bindingList({"e", "]"}));

    // A later Command loses a key an earlier one took by override.
    const EffectiveKeymap taken = keymapOverriding(BaseKeymap::gmail, {{Command::archive, {"s"}}});
    EXPECT_EQ(taken.command(press("s")), Command::archive);
    // "s" was the one key toggleFlag had, so nothing is left and the command disappears from the
    // table.
    EXPECT_EQ(taken.bindings(Command::toggleFlag), std::vector<KeyBinding>());
    EXPECT_FALSE(taken.byCommand().contains(Command::toggleFlag));

    // A refused key claims nothing. Since send is reached by its chord alone, "s" stays with
    // toggleFlag.
    const EffectiveKeymap chordOnly = keymapOverriding(BaseKeymap::gmail, {{Command::send, {"s"}}});
    EXPECT_EQ(chordOnly.command(press("s")), Command::toggleFlag);
}

TEST(EffectiveKeymap, FilingShortcutsClaimKeysBeforeCommands) {
    const QuickFile receipts = quickFile("receipts", "e", 10);
    // "e" is a base key of archive. The shortcut claims it before any command does, so archive is
    // left with "]" and the loss is recorded in takenByQuickFiles.
    const EffectiveKeymap merged = keymapOverriding(BaseKeymap::gmail, {}, {receipts});
    // A filing key resolves in two steps: command reports the general Command::quickFile, and
    // quickFile with the same press tells which shortcut is meant.
    EXPECT_EQ(merged.command(press("e")), Command::quickFile);
    EXPECT_EQ(merged.quickFile(press("e")), receipts);
    EXPECT_EQ(merged.quickFile(press("e", Modifiers::command)), std::nullopt);
    EXPECT_EQ(merged.quickFile(press("]")), std::nullopt);
    EXPECT_EQ(merged.bindings(Command::archive), bindingList({"]"}));
    EXPECT_EQ(merged.takenByQuickFiles().at(Command::archive), bindingList({"e"}));
    const std::vector<std::pair<KeyBinding, QuickFile>> taken{{binding("e"), receipts}};
    EXPECT_EQ(merged.keysTakenByQuickFiles(Command::archive), taken);
    EXPECT_TRUE(merged.keysTakenByQuickFiles(Command::next).empty());
    EXPECT_EQ(merged.commandBound(binding("e")), Command::quickFile);
    EXPECT_EQ(merged.quickFileBound(binding("e")), receipts);
    EXPECT_TRUE(merged.hasKey(receipts));
    // Filing keys stay out of byCommand, so code that needs them has to ask commandBound or the
    // quickFile lookups.
    EXPECT_FALSE(merged.byCommand().contains(Command::quickFile));
}

TEST(EffectiveKeymap, FilingShortcutSequencesJoinThePrefixTables) {
    const QuickFile receipts = quickFile("receipts", "g 1", 10);
    // The override and the shortcut both want "g 1". The shortcut wins, goToInbox keeps "g i", and
    // "g 1" is listed among the keys taken from it.
    const EffectiveKeymap merged =
        keymapOverriding(BaseKeymap::gmail, {{Command::goToInbox, {"g 1", "g i"}}}, {receipts});
    EXPECT_EQ(merged.commandAfterPrefix("g", press("1")), Command::quickFile);
    EXPECT_EQ(merged.quickFileAfterPrefix("g", press("1")), receipts);
    // The shortcut is stored under its own prefix, so the same second key after "*" finds nothing.
    EXPECT_EQ(merged.quickFileAfterPrefix("*", press("1")), std::nullopt);
    EXPECT_EQ(merged.bindings(Command::goToInbox), bindingList({"g i"}));
    EXPECT_EQ(merged.takenByQuickFiles().at(Command::goToInbox), bindingList({"g 1"}));
    // The second key of a filing sequence must reach the character set as well, because a
    // LayoutFallback is built from that set.
    EXPECT_TRUE(merged.characters().contains("1"));
}

TEST(EffectiveKeymap, EarlierFilingShortcutKeepsASharedKey) {
    // Listed late but created first: filing-shortcut order decides, not the listing order.
    const QuickFile later = quickFile("later", "1", 20);
    const QuickFile earlier = quickFile("earlier", "1", 10);
    // "g" alone opens sequences such as "g i", so this key is refused. The shortcut was created
    // first and still heads quickFiles(), but it owns no key and does not block the prefix.
    const QuickFile refused = quickFile("refused", "g", 5);
    const EffectiveKeymap merged = keymapOverriding(BaseKeymap::gmail, {}, {later, refused, earlier});
    EXPECT_EQ(merged.quickFiles(), (std::vector<QuickFile>{refused, earlier, later}));
    EXPECT_EQ(merged.quickFile(press("1")), earlier);
    EXPECT_TRUE(merged.hasKey(earlier));
    EXPECT_FALSE(merged.hasKey(later));
    EXPECT_FALSE(merged.hasKey(refused));
    EXPECT_EQ(merged.prefix(press("g")), "g");
    // Of the three shortcuts just "earlier" has a key in force, so the key table has one entry
    // while quickFiles() has three.
    EXPECT_EQ(merged.quickFileKeys().size(), 1u);
}

TEST(EffectiveKeymap, SpecialKeysDependOnTheContext) {
    const EffectiveKeymap superhuman = keymapOverriding(BaseKeymap::superhuman, {});
    const KeyInput returnKey = press("\r");
    const KeyInput escapeKey = press(std::string(Keymap::escape));
    // The same key gives different commands by context. Return gives replyAll in the reading pane
    // and in a message window, and nothing in a compose window. Shift or Caps Lock makes the
    // lookup fail, and an ordinary key such as "o" is not answered here although the keymap binds
    // it.
    const struct {
        KeyInput input;
        CommandContext context;
        std::optional<Command> expected;
    } cases[] = {
        {returnKey, CommandContext::messageList, Command::openMessage},
        {returnKey, CommandContext::readingPane, Command::replyAll},
        {returnKey, CommandContext::messageWindow, Command::replyAll},
        {returnKey, CommandContext::composeWindow, std::nullopt},
        {escapeKey, CommandContext::messageList, Command::deselectAll},
        {escapeKey, CommandContext::readingPane, Command::returnToList},
        {escapeKey, CommandContext::messageWindow, std::nullopt}, // not allowed in a message window
        {press("\r", Modifiers::shift), CommandContext::readingPane, std::nullopt},
        {press("\r", Modifiers::capsLock), CommandContext::readingPane, std::nullopt},
        {press("o"), CommandContext::messageList, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(superhuman.commandForSpecial(testCase.input, testCase.context), testCase.expected)
            << rawValue(testCase.context);
    }
    EXPECT_TRUE(superhuman.isSpecialKey(returnKey));
    EXPECT_TRUE(superhuman.isSpecialKey(escapeKey));
    EXPECT_FALSE(superhuman.isSpecialKey(press("\r", Modifiers::shift)));
    EXPECT_FALSE(EffectiveKeymap::gmail().isSpecialKey(returnKey));
    EXPECT_EQ(EffectiveKeymap::gmail().commandForSpecial(returnKey, CommandContext::messageList),
              std::nullopt);
    // Return and Escape serve two commands each, and commandBound has no context to choose by. The
    // expected answer is the command of the reading pane, not that of the message list.
    EXPECT_EQ(superhuman.commandBound(KeyBinding::returnKey()), Command::replyAll);
    EXPECT_EQ(superhuman.commandBound(KeyBinding::escapeKey()), Command::returnToList);
}

TEST(EffectiveKeymap, ARemovedSpecialKeyLeavesOnlyItsOtherContext) {
    // Leaving Return out of the override removes it from openMessage, and with it the message list
    // entry. The replyAll entry belongs to another command and is untouched.
    const EffectiveKeymap merged = keymapOverriding(BaseKeymap::superhuman, {{Command::openMessage, {"o"}}});
    EXPECT_EQ(merged.commandForSpecial(press("\r"), CommandContext::messageList), std::nullopt);
    EXPECT_EQ(merged.commandForSpecial(press("\r"), CommandContext::readingPane), Command::replyAll);
    // isSpecialKey takes no context, so the one binding left in the reading pane keeps it true.
    EXPECT_TRUE(merged.isSpecialKey(press("\r")));
}

TEST(EffectiveKeymap, OnlyEscapeInTheListNeedsSeveralSelected) {
    const EffectiveKeymap superhuman = keymapOverriding(BaseKeymap::superhuman, {});
    const std::string escape(Keymap::escape);
    // Escape in the list means deselectAll, and the extra condition belongs to that pairing.
    // Shift+Escape is no special key, so it does not ask for a selection either.
    EXPECT_TRUE(superhuman.needsSeveralSelected(press(escape), CommandContext::messageList));
    EXPECT_FALSE(superhuman.needsSeveralSelected(press(escape), CommandContext::readingPane));
    EXPECT_FALSE(
        superhuman.needsSeveralSelected(press(escape, Modifiers::shift), CommandContext::messageList));
    EXPECT_FALSE(superhuman.needsSeveralSelected(press("\r"), CommandContext::messageList));
}

TEST(EffectiveKeymap, MergeCheckGivesTheFirstRuleThatApplies) {
    const BindingTable& superhuman = bindings(BaseKeymap::superhuman);
    const SpecialKeyTable& specials = CommandTables::superhumanSpecialKeys();
    // Where two rules could apply, the rows show which comes first: "g" for send is reported as
    // ChordOnly and not as PrefixAlone, so the command is judged before the key. Having a chord
    // does not rule out single keys, since unsubscribeAndBlock has one and may still take "x".
    const struct {
        std::string binding;
        Command command;
        bool withSpecialKeys;
        std::optional<BindingRefusal> expected;
    } cases[] = {
        {"g", Command::send, true, R{R::ChordOnly{ChordAction::send}}},
        {"x", Command::insertSnippet, true, R{R::ChordOnly{ChordAction::snippetPicker}}},
        {"x", Command::unsubscribeAndBlock, true, std::nullopt},
        {"g", Command::archive, true, R{R::PrefixAlone{"g"}}},
        {"*", Command::archive, true, R{R::PrefixAlone{"*"}}},
        {" ", Command::archive, true, R{R::Space{}}},
        {"x y", Command::archive, true, R{R::NotAPrefixKey{"x"}}},
        {"g  ", Command::archive, true, R{R::Space{}}}, // the second key gets the character check
        {"Return", Command::archive, true, R{R::ReturnEscapeFixed{}}},
        {"Return", Command::openMessage, false, R{R::ReturnEscapeUnavailable{}}},
        {"Return", Command::openMessage, true, std::nullopt},
        {"Escape", Command::deselectAll, true, std::nullopt},
    };
    for (const auto& testCase : cases) {
        // An empty table stands for a keymap without Return and Escape. Return for openMessage is
        // then ReturnEscapeUnavailable, while with the Superhuman table it is accepted.
        const SpecialKeyTable none;
        EXPECT_EQ(EffectiveKeymap::refusal(binding(testCase.binding), testCase.command, superhuman,
                                           testCase.withSpecialKeys ? specials : none),
                  testCase.expected)
            << testCase.binding << " for " << rawValue(testCase.command);
    }
    // chordRefusal judges the command without a key, so it can tell in advance that no single key
    // would be accepted.
    EXPECT_EQ(EffectiveKeymap::chordRefusal(Command::sendAndArchive),
              R{R::ChordOnly{ChordAction::sendAndArchive}});
    EXPECT_EQ(EffectiveKeymap::chordRefusal(Command::archive), std::nullopt);
}

TEST(EffectiveKeymap, SendKeyDecidesWhichSendChordIsFixed) {
    const KeyChord commandReturn = KeyChord::parse("⌘Return").value();
    const KeyChord commandShiftReturn = KeyChord::parse("⌘⇧Return").value();
    const KeyChord commandShiftS = KeyChord::parse("⌘⇧S").value();
    KeyOverrides overrides;
    // The chord of whichever action does not own ⌘Return is stored under sendAndArchive. So ⌘⇧S
    // serves send in the first keymap and sendAndArchive in the second, while ⌘J, stored under
    // send, takes effect in neither.
    overrides.chords.emplace(ChordAction::sendAndArchive, commandShiftS);
    overrides.chords.emplace(ChordAction::send, KeyChord::parse("⌘J").value());

    const EffectiveKeymap archiving(BaseKeymap::gmail, overrides, ReplyKey::reply, SendKey::sendAndArchive,
                                    {});
    EXPECT_EQ(archiving.chord(ChordAction::sendAndArchive), commandReturn);
    EXPECT_EQ(archiving.chord(ChordAction::send), commandShiftS);
    EXPECT_TRUE(archiving.isFixed(ChordAction::sendAndArchive));
    EXPECT_FALSE(archiving.isFixed(ChordAction::send));
    // The override sits under sendAndArchive but takes effect for send, so send is the one
    // reported as changed.
    EXPECT_FALSE(archiving.isChanged(ChordAction::sendAndArchive));
    EXPECT_TRUE(archiving.isChanged(ChordAction::send));
    EXPECT_EQ(archiving.defaultChord(ChordAction::send), commandShiftReturn);
    // The storage key differs from the action itself here: an override for send has to be looked
    // up under sendAndArchive.
    EXPECT_EQ(archiving.chordStorageKey(ChordAction::send), ChordAction::sendAndArchive);

    const EffectiveKeymap sending(BaseKeymap::gmail, overrides, ReplyKey::reply, SendKey::send, {});
    EXPECT_EQ(sending.chord(ChordAction::send), commandReturn);
    EXPECT_EQ(sending.chord(ChordAction::sendAndArchive), commandShiftS);
    EXPECT_EQ(sending.defaultChord(ChordAction::sendAndArchive), commandShiftReturn);
    // An action fixed to ⌘Return has no storage key, because no override can move it.
    EXPECT_EQ(sending.chordStorageKey(ChordAction::send), std::nullopt);
}

TEST(EffectiveKeymap, OtherChordActionsUseTheirOwnOverrides) {
    KeyOverrides overrides;
    overrides.chords.emplace(ChordAction::commandPalette, KeyChord::parse("⌃⌘P").value());
    const EffectiveKeymap merged(BaseKeymap::gmail, overrides, ReplyKey::reply, SendKey::send, {});
    EXPECT_EQ(merged.chord(ChordAction::commandPalette), KeyChord::parse("⌃⌘P"));
    EXPECT_EQ(merged.defaultChord(ChordAction::commandPalette), KeyChord::parse("⌘K"));
    EXPECT_TRUE(merged.isChanged(ChordAction::commandPalette));
    EXPECT_EQ(merged.chord(ChordAction::snippetPicker), KeyChord::parse("⌘;"));
    EXPECT_EQ(merged.chord(ChordAction::unsubscribeAndBlock), KeyChord::parse("⌘U"));
    EXPECT_FALSE(merged.isChanged(ChordAction::unsubscribeAndBlock));
    // A changed chord counts as a change even though no key list was touched.
    EXPECT_EQ(merged.changeCount(), 1u);
}

TEST(EffectiveKeymap, ReplyKeyOptionReachesTheKeysInForce) {
    const EffectiveKeymap merged(BaseKeymap::gmail, KeyOverrides::none(), ReplyKey::replyAll, SendKey::send,
                                 {});
    EXPECT_EQ(merged.command(press("r")), Command::replyAll);
    EXPECT_EQ(merged.command(press("R", Modifiers::shift)), Command::reply);
    // The reply option changes the base keys themselves instead of acting as an override: "r"
    // appears in the base list of replyAll, while "R" remains with reply.
    EXPECT_EQ(merged.baseBindings(Command::replyAll), bindingList({"a", "r", "A"}));
}

TEST(EffectiveKeymap, EqualityComparesWhatIsInForce) {
    KeyOverrides stale;
    stale.bindings[Command::archive] = bindingList({"e", "]"}); // the same as the base keys
    const EffectiveKeymap withStale(BaseKeymap::gmail, stale, ReplyKey::reply, SendKey::send, {});
    // An override that repeats the base keys changes nothing in force, so the two keymaps compare
    // equal although their stored overrides differ.
    EXPECT_EQ(withStale, EffectiveKeymap::gmail());

    KeyOverrides chords;
    chords.chords.emplace(ChordAction::send, KeyChord::parse("⌘J").value()); // ignored: ⌘Return is fixed
    EXPECT_EQ(EffectiveKeymap(BaseKeymap::gmail, chords, ReplyKey::reply, SendKey::send, {}),
              EffectiveKeymap::gmail());
    chords.chords.emplace(ChordAction::commandPalette, KeyChord::parse("⌘K").value()); // the default
    EXPECT_EQ(EffectiveKeymap(BaseKeymap::gmail, chords, ReplyKey::reply, SendKey::send, {}),
              EffectiveKeymap::gmail());
    // insert_or_assign is needed because commandPalette already has an entry. With emplace the
    // default ⌘K would stay in place and the keymaps would still be equal.
    chords.chords.insert_or_assign(ChordAction::commandPalette, KeyChord::parse("⌃⌘P").value());
    EXPECT_NE(EffectiveKeymap(BaseKeymap::gmail, chords, ReplyKey::reply, SendKey::send, {}),
              EffectiveKeymap::gmail());

    // From here on each keymap differs from Gmail in one respect: the send option, the reply
    // option, a filing shortcut, or a shorter key list for archive.
    EXPECT_NE(EffectiveKeymap(BaseKeymap::gmail, {}, ReplyKey::reply, SendKey::sendAndArchive, {}),
              EffectiveKeymap::gmail());
    EXPECT_NE(EffectiveKeymap(BaseKeymap::gmail, {}, ReplyKey::replyAll, SendKey::send, {}),
              EffectiveKeymap::gmail());
    EXPECT_NE(keymapOverriding(BaseKeymap::gmail, {}, {quickFile("a", "1", 1)}), EffectiveKeymap::gmail());
    EXPECT_NE(keymapOverriding(BaseKeymap::gmail, {{Command::archive, {"e"}}}), EffectiveKeymap::gmail());
}

TEST(EffectiveKeymap, CharactersCoverEveryKeyInForce) {
    // The base has no keys of its own, yet "?" for help is there. "* 7" contributes both its
    // prefix and its second key, and the filing shortcut adds "5".
    const EffectiveKeymap merged =
        keymapOverriding(BaseKeymap::none, {{Command::archive, {"e", "* 7"}}}, {quickFile("a", "5", 1)});
    EXPECT_EQ(merged.characters(), (std::set<std::string>{"?", "e", "*", "7", "5"}));
}

} // namespace
} // namespace kestrova
