/*
 * Checks the edits on a keymap: adding, removing, replacing, setting and resetting command keys
 * and chords. Most table rows pair a KeySetup, which builds an EffectiveKeymap, with an Edit, a
 * deferred call that runs on that keymap. The result must equal either an applied edit, with the
 * new overrides, the old ones and the displaced command, or a refused edit with its reason.
 * Expected overrides hold only what differs from the base keymap, so an empty table means that no
 * change is left. The last tests cover the notice about a displaced command and the summary texts.
 */
#include "core/keymap/KeymapEdit.hpp"

#include "support/core/keys/KeyBindingFixtures.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {
namespace {

using R = BindingRefusal;
using Edit = std::function<KeymapEdit(const EffectiveKeymap&)>;
using BindingTexts = std::map<Command, std::vector<std::string>>;
using ChordTexts = std::map<ChordAction, std::string>;

// value() throws when the text does not parse, so a mistyped chord in a table cannot pass as no
// chord.
KeyChord chord(const std::string& text) {
    return KeyChord::parse(text).value();
}

// Builds an override set from texts. A command with an empty text list still gets an entry, which
// is how the expected tables say that a command has lost its last key.
KeyOverrides overrides(const BindingTexts& bindings, const ChordTexts& chords = {}) {
    KeyOverrides result;
    for (const auto& [command, texts] : bindings) {
        result.bindings[command] = bindingList(texts);
    }
    for (const auto& [action, text] : chords) {
        result.chords.insert_or_assign(action, chord(text));
    }
    return result;
}

// The rows vary only the key and the mailbox. The mailbox name comes back in the refusal text, as
// in "Quick Filing: Receipts", and the id is made from the key.
QuickFile shortcut(const std::string& key, std::string mailbox = "Receipts") {
    return QuickFile{.id = "id-" + key,
                     .mailbox = {std::move(mailbox)},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = binding(key),
                     .created = 1,
                     .stamp = SyncStamp{1, "mac"}};
}

// The defaults describe the Gmail keymap without overrides, so {} in a row means untouched Gmail
// keys. The rows use designated initializers, which must follow the order of these fields; moving
// a field breaks them.
struct KeySetup {
    BaseKeymap base = BaseKeymap::gmail;
    BindingTexts bindings{};
    std::vector<QuickFile> quickFiles{};
    ReplyKey replyKey = ReplyKey::reply;
    SendKey sendKey = SendKey::send;
    ChordTexts chords{};

    // Chord texts are parsed here and not while the table is built, so a bad one throws inside the
    // test loop. Each call returns a new keymap by value.
    EffectiveKeymap keymap() const {
        return EffectiveKeymap(base, overrides(bindings, chords), replyKey, sendKey, quickFiles);
    }
};

// The closure copies its arguments because it runs later, in the test loop, when the parameters
// are gone. The same holds for the other helpers that return an Edit.
Edit adding(const std::string& text, Command command) {
    return [=](const EffectiveKeymap& keymap) { return KeymapEdit::adding(keymap, binding(text), command); };
}

// Takes a finished KeyBinding for sequences that cannot be written as text, because their stored
// form does not read back as the same key.
Edit adding(const KeyBinding& key, Command command) {
    return [=](const EffectiveKeymap& keymap) { return KeymapEdit::adding(keymap, key, command); };
}

Edit removing(const std::string& text, Command command) {
    return
        [=](const EffectiveKeymap& keymap) { return KeymapEdit::removing(keymap, binding(text), command); };
}

// Swaps one key for another in a single edit. On Gmail's archive, which has e and ], replacing e
// with x gives x and ], and toggleSelect loses x.
Edit replacing(const std::string& old, const std::string& replacement, Command command) {
    return [=](const EffectiveKeymap& keymap) {
        return KeymapEdit::replacing(keymap, binding(old), binding(replacement), command);
    };
}

Edit setting(const std::vector<std::string>& texts, Command command) {
    return [=](const EffectiveKeymap& keymap) {
        return KeymapEdit::setting(keymap, bindingList(texts), command);
    };
}

Edit resetting(Command command) {
    return [=](const EffectiveKeymap& keymap) { return KeymapEdit::resetting(keymap, command); };
}

// A separate name from setting, because both helpers wrap an overload of KeymapEdit::setting: this
// one passes a chord and a ChordAction, the other a list of keys and a Command.
Edit settingChord(const std::string& text, ChordAction action) {
    return [=](const EffectiveKeymap& keymap) { return KeymapEdit::setting(keymap, chord(text), action); };
}

Edit settingChord(const KeyChord& chosen, ChordAction action) {
    return [=](const EffectiveKeymap& keymap) { return KeymapEdit::setting(keymap, chosen, action); };
}

Edit resettingChord(ChordAction action) {
    return [=](const EffectiveKeymap& keymap) { return KeymapEdit::resetting(keymap, action); };
}

// Adding a key takes it from its holder, and both commands then store their whole new list.
// Gmail's archive has e and ]. Adding j stores e, j, ] for archive and an empty list for next,
// whose only key was j, and next is reported as displaced. Had toggleSelect held x and t, losing x
// would leave it with t.
TEST(KeymapEdit, CommandKeyEditsOnEachKeymap) {
    const struct {
        const char* name;
        // The options matter because they move base keys. With ReplyKey::replyAll, r counts as one
        // of reply all's keys, so giving r to forward leaves reply all with a and A, and reply all
        // is the displaced command.
        KeySetup setup;
        // A reset can take keys too. Say archive was overridden to x, and next holds j and e.
        // Resetting archive brings back e, which is pulled from next; next is left with j, its
        // base list, so both entries vanish and next is displaced.
        Edit edit;
        // Lists equal to the base list are not stored. Compose overridden to d gets c back, which
        // makes its base list of c and d again, so its entry goes. The lists are written in their
        // stored order: lower-case letters before capitals and punctuation, as in f, r, F, and
        // single keys before sequences.
        BindingTexts expected;
        // Names one command even when several lose keys. Setting k, j on archive empties previous
        // and next; previous is named because k comes first in the list as given, although the
        // stored list is sorted to j, k.
        std::optional<Command> displaced;
    } cases[] = {
        // Gmail.
        {"adding takes the key from its holder",
         {},
         adding("j", Command::archive),
         {{Command::archive, {"e", "j", "]"}}, {Command::next, {}}},
         Command::next},
        {"replacing stores the list sorted",
         {},
         replacing("e", "x", Command::archive),
         {{Command::archive, {"x", "]"}}, {Command::toggleSelect, {}}},
         Command::toggleSelect},
        {"the holder keeps its other keys",
         {.bindings = {{Command::toggleSelect, {"x", "t"}}}},
         adding("x", Command::archive),
         {{Command::archive, {"e", "x", "]"}}, {Command::toggleSelect, {"t"}}},
         Command::toggleSelect},
        {"removing", {}, removing("c", Command::compose), {{Command::compose, {"d"}}}, std::nullopt},
        {"adding back to the base list leaves no override",
         {.bindings = {{Command::compose, {"d"}}}},
         adding("c", Command::compose),
         {},
         std::nullopt},
        {"removing a key the Command does not have changes nothing",
         {},
         removing("x", Command::archive),
         {},
         std::nullopt},
        {"a holder back at its base keys loses its entry",
         {.bindings = {{Command::archive, {"x"}}, {Command::next, {"j", "e"}}}},
         resetting(Command::archive),
         {},
         Command::next},
        {"a sequence is taken like a single key",
         {},
         adding("g i", Command::goToArchive),
         {{Command::goToArchive, {"g a", "g i"}}, {Command::goToInbox, {}}},
         Command::goToInbox},
        {"a sequence ending in an accented letter",
         {},
         adding("g e\u0301", Command::archive),
         {{Command::archive, {"e", "]", "g e\u0301"}}},
         std::nullopt},
        {"the first holder is the displaced one",
         {},
         setting({"k", "j"}, Command::archive),
         {{Command::archive, {"j", "k"}}, {Command::next, {}}, {Command::previous, {}}},
         Command::previous},
        {"duplicates collapse", {}, setting({"e", "e", "]"}, Command::archive), {}, std::nullopt},
        {"help with another key besides ?",
         {},
         setting({"h", "?"}, Command::showHelp),
         {{Command::showHelp, {"h", "?"}}},
         std::nullopt},
        {"a key the reply-key option moved",
         {.replyKey = ReplyKey::replyAll},
         adding("r", Command::forward),
         {{Command::forward, {"f", "r", "F"}}, {Command::replyAll, {"a", "A"}}},
         Command::replyAll},
        {"a key a filing shortcut shadows is kept",
         {.quickFiles = {shortcut("e")}},
         adding("j", Command::archive),
         {{Command::archive, {"e", "j", "]"}}, {Command::next, {}}},
         Command::next},
        {"a reset is not refused for a base key a filing shortcut took",
         {.bindings = {{Command::archive, {"x"}}}, .quickFiles = {shortcut("e")}},
         resetting(Command::archive),
         {},
         std::nullopt},
        {"a key held by a filing shortcut is not taken from it",
         {.quickFiles = {shortcut("e")}},
         removing("]", Command::archive),
         {{Command::archive, {"e"}}},
         std::nullopt},
        // Superhuman.
        {"Superhuman: adding",
         {.base = BaseKeymap::superhuman},
         adding("j", Command::archive),
         {{Command::archive, {"e", "j"}}, {Command::next, {}}},
         Command::next},
        {"Superhuman: help takes the snooze key",
         {.base = BaseKeymap::superhuman},
         adding("h", Command::showHelp),
         {{Command::showHelp, {"h", "?"}}, {Command::snooze, {}}},
         Command::snooze},
        {"Superhuman: removing Return",
         {.base = BaseKeymap::superhuman},
         removing("Return", Command::openMessage),
         {{Command::openMessage, {"o"}}},
         std::nullopt},
        {"Superhuman: Return back to its own Command",
         {.base = BaseKeymap::superhuman, .bindings = {{Command::replyAll, {}}}},
         resetting(Command::replyAll),
         {},
         std::nullopt},
        {"Superhuman: removing Escape leaves the other holder alone",
         {.base = BaseKeymap::superhuman},
         removing("Escape", Command::deselectAll),
         {{Command::deselectAll, {"* n"}}},
         std::nullopt},
        // None.
        {"None: adding to a Command without keys",
         {.base = BaseKeymap::none},
         adding("j", Command::archive),
         {{Command::archive, {"j"}}},
         std::nullopt},
        {"None: a holder left without keys is back at its base",
         {.base = BaseKeymap::none, .bindings = {{Command::archive, {"e"}}}},
         adding("e", Command::trash),
         {{Command::trash, {"e"}}},
         Command::archive},
        {"None: resetting removes the entry",
         {.base = BaseKeymap::none, .bindings = {{Command::archive, {"j"}}}},
         resetting(Command::archive),
         {},
         std::nullopt},
        {"None: an empty list equals the base list",
         {.base = BaseKeymap::none},
         setting({}, Command::archive),
         {},
         std::nullopt},
    };
    // Filing shortcuts lie over the keymap without changing its lists. With a shortcut on e,
    // adding j to archive still stores e, and a reset of archive succeeds although e is among the
    // keys it brings back. Only a newly added key is checked against the shortcuts, as the
    // refusals below show.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The base decides whether an emptied command keeps an entry. Under Gmail, next without j
        // stores an empty list. Under None, archive has no base keys, so when trash takes its e
        // the empty list equals the base and the entry disappears.
        const EffectiveKeymap keymap = testCase.setup.keymap();
        // The edit must carry the overrides from before it as well as the new ones, so the keymap
        // stays in a local that both sides can read.
        EXPECT_EQ(testCase.edit(keymap),
                  KeymapEdit::applied(overrides(testCase.expected), keymap.overrides(), testCase.displaced));
    }
}

// A two-key sequence has to begin with a prefix key, and a prefix cannot be bound alone: g is
// refused as a lone prefix, and "x i" because x is no prefix. The second key must be a character
// that stands by itself. An accent directly after the separating space is refused, while e with
// the same accent is accepted in the test above.
TEST(KeymapEdit, RefusesKeysThatCannotBeBound) {
    const struct {
        const char* name;
        // Return and Escape depend on the base. Under Gmail and None they cannot be bound at all.
        // Under Superhuman they are tied to their commands: they can be removed, and a reset
        // brings them back, but another command cannot have them.
        KeySetup setup;
        // Help must keep its ? through every kind of edit: giving ? to trash, setting help to h
        // alone and removing ? are refused alike, while h together with ? is accepted above.
        Edit edit;
        // The refusal carries the detail a message needs, such as the prefix, the chord action or
        // the shortcut's label. A list is checked in the order given: with e, g, "x i", e passes
        // and g is reported, so the bad sequence after it is not mentioned.
        BindingRefusal expected;
    } cases[] = {
        {"a prefix alone", {}, adding("g", Command::archive), R{R::PrefixAlone{"g"}}},
        {"a sequence without a prefix", {}, adding("x i", Command::archive), R{R::NotAPrefixKey{"x"}}},
        {"a sequence ending in Tab", {}, adding("g \t", Command::archive), R{R::Tab{}}},
        {"Space", {}, adding(" ", Command::archive), R{R::Space{}}},
        // Second keys that join the space of the stored form, which then reads back as no key.
        {"a sequence ending in a combining accent",
         {},
         adding(KeyBinding::sequence("g", "\u0301"), Command::archive),
         R{R::NotTyped{}}},
        {"a sequence ending in a spacing vowel sign",
         {},
         adding(KeyBinding::sequence("g", "\u093E"), Command::archive),
         R{R::NotTyped{}}},
        {"a sequence ending in an enclosing mark",
         {},
         adding(KeyBinding::sequence("*", "\u20DD"), Command::selectAll),
         R{R::NotTyped{}}},
        {"a sequence ending in Space", {}, adding("g  ", Command::archive), R{R::Space{}}},
        {"Send takes only a chord", {}, adding("q", Command::send), R{R::ChordOnly{ChordAction::send}}},
        {"Send & Archive takes only a chord",
         {},
         adding("q", Command::sendAndArchive),
         R{R::ChordOnly{ChordAction::sendAndArchive}}},
        {"snippets take only a chord",
         {},
         adding("q", Command::insertSnippet),
         R{R::ChordOnly{ChordAction::snippetPicker}}},
        {"resetting a chord-only Command", {}, resetting(Command::send), R{R::ChordOnly{ChordAction::send}}},
        {"filing shortcuts have their own keys", {}, adding("q", Command::quickFile), R{R::NotTyped{}}},
        {"? stays with help", {}, adding("?", Command::trash), R{R::HelpNeedsQuestionMark{}}},
        {"help without ?", {}, setting({"h"}, Command::showHelp), R{R::HelpNeedsQuestionMark{}}},
        {"removing ? from help", {}, removing("?", Command::showHelp), R{R::HelpNeedsQuestionMark{}}},
        {"a key a filing shortcut holds",
         {.quickFiles = {shortcut("5", "Bills")}},
         adding("5", Command::archive),
         R{R::UsedByQuickFile{"Quick Filing: Bills"}}},
        {"another Command's key a filing shortcut holds",
         {.quickFiles = {shortcut("e")}},
         adding("e", Command::trash),
         R{R::UsedByQuickFile{"Quick Filing: Receipts"}}},
        {"Superhuman: Return to another Command",
         {.base = BaseKeymap::superhuman},
         adding("Return", Command::archive),
         R{R::ReturnEscapeFixed{}}},
        {"Gmail: Return", {}, adding("Return", Command::openMessage), R{R::ReturnEscapeUnavailable{}}},
        {"None: Escape",
         {.base = BaseKeymap::none},
         adding("Escape", Command::deselectAll),
         R{R::ReturnEscapeUnavailable{}}},
        {"the first refusal in list order",
         {},
         setting({"e", "g", "x i"}, Command::archive),
         R{R::PrefixAlone{"g"}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A refusal is compared by its reason alone. Unlike an applied edit it needs no earlier
        // overrides, so the keymap can be a temporary that lives until the end of this statement.
        EXPECT_EQ(testCase.edit(testCase.setup.keymap()), KeymapEdit::refused(testCase.expected));
    }
}

// A chord in use is refused, not taken over as a command key would be. The check covers the
// current chords of the other actions, defaults included, and it also applies to a reset: with the
// palette on ⌘⇧Return, sendAndArchive cannot go back to that default.
TEST(KeymapEdit, ChordEdits) {
    const KeyChord commandSpace(Modifiers::command, " ");
    const KeyChord commandTab(Modifiers::command, "\t");
    // An empty key is what a dead key gives, since it types nothing by itself.
    const KeyChord commandNothing(Modifiers::command, "");
    const KeyChord commandGlyph(Modifiers::command, "⌘");
    // U+F708 is the private-use character that AppKit gives for F5.
    const KeyChord commandF5(Modifiers::command, "\uF708");
    const struct {
        const char* name;
        // The sendKey option decides which action ⌘Return performs, and that action's chord can be
        // neither set nor reset. The other action of the pair has the one chord that can change,
        // and it is stored under sendAndArchive in both cases: with SendKey::sendAndArchive,
        // setting ⌃⌘X for send writes a sendAndArchive entry.
        KeySetup setup;
        // An action may return to its own default even if Mail uses that chord, but no other
        // action may have it. ⌘K for the snippet picker is in use while the palette holds it; once
        // the palette has moved to ⌘⇧X, ⌘K is still refused, now as a chord of Mail's.
        Edit edit;
        // A ChordTexts value means the edit succeeds and gives the whole chord table afterwards;
        // if it is empty, no chord override is left. A BindingRefusal means that the edit is
        // refused.
        std::variant<ChordTexts, BindingRefusal> expected;
    } cases[] = {
        {"a free chord",
         {},
         settingChord("⌘⇧X", ChordAction::commandPalette),
         ChordTexts{{ChordAction::commandPalette, "⌘⇧X"}}},
        {"Send & Archive is stored under its own name",
         {},
         settingChord("⌃⌘X", ChordAction::sendAndArchive),
         ChordTexts{{ChordAction::sendAndArchive, "⌃⌘X"}}},
        {"with ⌘Return archiving, Send is stored under Send & Archive",
         {.sendKey = SendKey::sendAndArchive},
         settingChord("⌃⌘X", ChordAction::send),
         ChordTexts{{ChordAction::sendAndArchive, "⌃⌘X"}}},
        {"the default removes the override",
         {.chords = {{ChordAction::sendAndArchive, "⌃⌘X"}}},
         settingChord("⌘⇧Return", ChordAction::sendAndArchive),
         ChordTexts{}},
        {"a default Mail also uses",
         {.chords = {{ChordAction::commandPalette, "⌘⇧X"}}},
         resettingChord(ChordAction::commandPalette),
         ChordTexts{}},
        {"key bindings stay",
         {.bindings = {{Command::archive, {"x"}}}},
         settingChord("⌘⇧X", ChordAction::unsubscribeAndBlock),
         ChordTexts{{ChordAction::unsubscribeAndBlock, "⌘⇧X"}}},
        {"⌘Return's action is fixed",
         {},
         settingChord("⌃⌘X", ChordAction::send),
         R{R::CommandReturnIsFixed{}}},
        {"⌘Return's action cannot be reset",
         {},
         resettingChord(ChordAction::send),
         R{R::CommandReturnIsFixed{}}},
        {"⌘Return's other action is fixed when it archives",
         {.sendKey = SendKey::sendAndArchive},
         settingChord("⌃⌘X", ChordAction::sendAndArchive),
         R{R::CommandReturnIsFixed{}}},
        {"another action's chord",
         {},
         settingChord("⌘K", ChordAction::snippetPicker),
         R{R::ChordInUse{ChordAction::commandPalette}}},
        {"⌘Return is Send's",
         {},
         settingChord("⌘Return", ChordAction::commandPalette),
         R{R::ChordInUse{ChordAction::send}}},
        {"resetting to a default another action took",
         {.chords = {{ChordAction::commandPalette, "⌘⇧Return"}}},
         resettingChord(ChordAction::sendAndArchive),
         R{R::ChordInUse{ChordAction::commandPalette}}},
        {"setting the default another action took",
         {.chords = {{ChordAction::unsubscribeAndBlock, "⌘;"}}},
         settingChord("⌘;", ChordAction::snippetPicker),
         R{R::ChordInUse{ChordAction::unsubscribeAndBlock}}},
        {"without ⌘", {}, settingChord("K", ChordAction::commandPalette), R{R::ChordNeedsCommand{}}},
        {"⌃ alone", {}, settingChord("⌃⇧K", ChordAction::commandPalette), R{R::ChordNeedsCommand{}}},
        {"⌘Space", {}, settingChord(commandSpace, ChordAction::commandPalette), R{R::ChordUsedBySystem{}}},
        {"⌘Tab", {}, settingChord(commandTab, ChordAction::commandPalette), R{R::ChordUsedBySystem{}}},
        {"⌘ and a function key",
         {},
         settingChord(commandF5, ChordAction::commandPalette),
         R{R::FunctionKey{}}},
        {"⌘ and a dead key", {}, settingChord(commandNothing, ChordAction::commandPalette), R{R::DeadKey{}}},
        {"⌘ and a modifier glyph",
         {},
         settingChord(commandGlyph, ChordAction::commandPalette),
         R{R::NotTyped{}}},
        {"macOS's chord", {}, settingChord("⌘Q", ChordAction::commandPalette), R{R::ChordUsedBySystem{}}},
        {"Mail's chord", {}, settingChord("⌘N", ChordAction::commandPalette), R{R::ChordUsedByMail{}}},
        {"Mail's chord that is another action's default",
         {.chords = {{ChordAction::commandPalette, "⌘⇧X"}}},
         settingChord("⌘K", ChordAction::snippetPicker),
         R{R::ChordUsedByMail{}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const EffectiveKeymap keymap = testCase.setup.keymap();
        const KeymapEdit edit = testCase.edit(keymap);
        if (const auto* chords = std::get_if<ChordTexts>(&testCase.expected)) {
            // The expected set includes the row's own key bindings, so a chord edit that changed
            // them would fail here. Nothing is displaced, because a conflict between chords ends
            // in a refusal.
            EXPECT_EQ(edit, KeymapEdit::applied(overrides(testCase.setup.bindings, *chords),
                                                keymap.overrides(), std::nullopt));
        } else {
            EXPECT_EQ(edit, KeymapEdit::refused(std::get<BindingRefusal>(testCase.expected)));
        }
    }
}

TEST(KeymapEdit, ResettingAllDropsEveryOverrideUnchecked) {
    // Single edits would not lead to this state: archive has j while next has no entry that gives
    // it up, and help has h without ?. The full reset must get out of it all the same, and it
    // reports no displaced command.
    const KeySetup setup{.bindings = {{Command::archive, {"j"}}, {Command::showHelp, {"h"}}},
                         .chords = {{ChordAction::commandPalette, "⌘⇧X"}}};
    const EffectiveKeymap keymap = setup.keymap();
    EXPECT_EQ(KeymapEdit::resettingAll(keymap),
              KeymapEdit::applied(KeyOverrides::none(), keymap.overrides(), std::nullopt));
}

// The wording depends on what the displaced command has left. Without any key, the notice says so
// and does not name the lost one. Otherwise it lists just the lost keys: with ReplyKey::replyAll,
// reply all has r, a and A, and when archive takes r and A the notice shows "r, Shift+A" and
// leaves out a.
TEST(KeymapEdit, NoticeNamesTheKeysTheDisplacedCommandLost) {
    const struct {
        const char* name;
        KeySetup setup;
        Edit edit;
        // There is a notice only if a command was displaced, so a plain removal and a refused edit
        // both give nullopt.
        std::optional<std::string> expected;
    } cases[] = {
        {"no key left", {}, adding("j", Command::archive), "Next message has no key now"},
        {"one key lost",
         {.bindings = {{Command::toggleSelect, {"x", "t"}}}},
         adding("x", Command::archive),
         "Select or deselect (Select Mode) no longer uses x"},
        {"several keys lost, shown as labels",
         {.replyKey = ReplyKey::replyAll},
         setting({"e", "]", "r", "A"}, Command::archive),
         "Reply all no longer uses r, Shift+A"},
        {"a sequence lost",
         {.base = BaseKeymap::superhuman},
         adding("g e", Command::goToInbox),
         "Go to Archive (All Mail on Gmail accounts) no longer uses g e"},
        {"nobody displaced", {}, removing("c", Command::compose), std::nullopt},
        {"refused", {}, adding("g", Command::archive), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const EffectiveKeymap keymap = testCase.setup.keymap();
        // The notice gets the keymap from before the edit, in which the displaced command still
        // has the keys it is about to lose.
        EXPECT_EQ(testCase.edit(keymap).notice(keymap), testCase.expected);
    }
}

TEST(KeymapEdit, SummaryCountsChanges) {
    // Holds eleven commands, in spite of its name. The chord in the row that uses it is the
    // twelfth change.
    BindingTexts twelve;
    for (Command command :
         {Command::next, Command::previous, Command::archive, Command::trash, Command::junk, Command::reply,
          Command::replyAll, Command::forward, Command::compose, Command::search, Command::toggleFlag}) {
        // Empty lists are enough, since the summary counts overridden commands and not their keys.
        twelve[command] = {};
    }
    const struct {
        KeySetup setup;
        std::string summary;
        std::string resetAllTitle;
    } cases[] = {
        {{.base = BaseKeymap::superhuman}, "Superhuman", "Reset All to Superhuman"},
        {{.base = BaseKeymap::superhuman, .bindings = {{Command::archive, {}}}},
         "Superhuman · 1 change",
         "Reset All to Superhuman"},
        {{.base = BaseKeymap::gmail, .bindings = twelve, .chords = {{ChordAction::commandPalette, "⌘⇧X"}}},
         "Gmail · 12 changes",
         "Reset All to Gmail"},
        {{.base = BaseKeymap::none}, "None", "Reset All to None"},
    };
    // The count is left out when nothing has changed, and one change is written in the singular.
    // The reset title depends on the base keymap alone.
    for (const auto& testCase : cases) {
        const EffectiveKeymap keymap = testCase.setup.keymap();
        EXPECT_EQ(KeymapEdit::summary(keymap), testCase.summary);
        EXPECT_EQ(KeymapEdit::resetAllTitle(keymap), testCase.resetAllTitle);
    }
}

} // namespace
} // namespace kestrova
