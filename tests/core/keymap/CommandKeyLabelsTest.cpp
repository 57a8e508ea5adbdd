/*
 * Checks the key texts shown for a command: its keys first, then its chord, with a note where the
 * keyboard layout needs another keystroke. A keymap is built from a base, overrides and the send
 * key option, and a LayoutFallback from a layout scan plus the characters the Gmail keymap uses.
 * CommandKeyLabels::labels combines the two. The first test compares rendered text, the second the
 * KeyLabel values behind it.
 */
#include "core/keymap/CommandKeyLabels.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "support/core/keymap/EffectiveKeymaps.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

std::vector<std::string> keys(const std::vector<KeyLabel>& labels) {
    std::vector<std::string> texts;
    for (const KeyLabel& label : labels) {
        texts.push_back(label.text());
    }
    return texts;
}

TEST(CommandCatalogLabels, ShowKeysThenTheChord) {
    const LayoutFallback german(fixtures::germanScan(), EffectiveKeymap::gmail().characters());
    const EffectiveKeymap gmail = keymap(BaseKeymap::gmail);
    const EffectiveKeymap superhuman = keymap(BaseKeymap::superhuman);
    // The override replaces archive's base keys "e" and "]" instead of adding to them.
    const EffectiveKeymap capitalAndSequence =
        keymap(BaseKeymap::gmail,
               {{{Command::archive, {KeyBinding::key("E"), KeyBinding::sequence("g", "e")}}}, {}});
    // Key and chord are overridden together, so "y" comes first and ⌘Y stands in place of the
    // default ⌘U.
    const EffectiveKeymap unsubscribeKeys =
        keymap(BaseKeymap::gmail, {{{Command::unsubscribeAndBlock, {KeyBinding::key("y")}}},
                                   {{ChordAction::unsubscribeAndBlock, KeyChord(Modifiers::command, "y")}}});
    const EffectiveKeymap sendAndArchiveFirst = keymap(BaseKeymap::gmail, {}, SendKey::sendAndArchive);
    // With ⌘Return given to sendAndArchive, the chord stored for sendAndArchive serves plain send,
    // which is why send is expected as ⌘⇧S.
    const EffectiveKeymap userSendChord =
        keymap(BaseKeymap::gmail,
               {{}, {{ChordAction::sendAndArchive, KeyChord({Modifiers::command, Modifiers::shift}, "s")}}},
               SendKey::sendAndArchive);

    // Keymaps and layouts are held by pointer, so the objects they point to must outlive the
    // table. A null layout adds no notes, which differs from LayoutFallback::none(), under which
    // "o" is marked as not on the layout.
    const struct {
        Command command;
        const EffectiveKeymap* keymap;
        const LayoutFallback* layout;
        std::vector<std::string> labels;
    } cases[] = {
        {Command::copyMessageLink, &gmail, nullptr, {}},
        {Command::archive, &gmail, nullptr, {"e", "]"}},
        {Command::archive, &gmail, &german, {"e", "]  (AltGr+6)"}},
        {Command::archive, &capitalAndSequence, nullptr, {"Shift+E", "g e"}},
        {Command::goToInbox, &gmail, &german, {"g i"}},
        {Command::openMessage, &superhuman, nullptr, {"o", "Return"}},
        {Command::openMessage, &superhuman, &LayoutFallback::none(), {"o  (not on this layout)", "Return"}},
        {Command::deselectAll, &superhuman, &german, {"* n", "Esc"}},
        {Command::send, &gmail, nullptr, {"⌘Return"}},
        {Command::sendAndArchive, &gmail, &german, {"⌘⇧Return"}},
        {Command::send, &sendAndArchiveFirst, nullptr, {"⌘⇧Return"}},
        {Command::sendAndArchive, &sendAndArchiveFirst, nullptr, {"⌘Return"}},
        {Command::send, &userSendChord, nullptr, {"⌘⇧S"}},
        {Command::insertSnippet, &gmail, nullptr, {"⌘;"}},
        {Command::insertSnippet, &gmail, &german, {"⌘;  (⌘⇧,)"}},
        {Command::unsubscribeAndBlock, &gmail, nullptr, {"⌘U"}},
        {Command::unsubscribeAndBlock, &unsubscribeKeys, nullptr, {"y", "⌘Y"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(keys(CommandKeyLabels::labels(testCase.command, *testCase.keymap, testCase.layout)),
                  testCase.labels)
            << rawValue(testCase.command);
    }
}

TEST(CommandCatalogLabels, KeepTheLayoutsKeystroke) {
    const LayoutFallback german(fixtures::germanScan(), EffectiveKeymap::gmail().characters());
    // A KeyLabel holds the key, the layout's keystroke if there is one, and a flag for a key the
    // layout cannot type. "[" has AltGr+5 and false on the German fixture; "#" has no keystroke
    // and true on the Russian one.
    EXPECT_EQ(CommandKeyLabels::labels(Command::archiveThenPrevious, EffectiveKeymap::gmail(), &german),
              (std::vector<KeyLabel>{{"[", "AltGr+5", false}}));
    const LayoutFallback russian(fixtures::russianScan(), EffectiveKeymap::gmail().characters());
    EXPECT_EQ(CommandKeyLabels::labels(Command::trash, EffectiveKeymap::gmail(), &russian),
              (std::vector<KeyLabel>{{"#", std::nullopt, true}}));
}

} // namespace
} // namespace kestrova
