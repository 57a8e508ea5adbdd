/*
 * Drives the command palette from opening to its end, with a fake view and in-memory defaults
 * around it. A test opens the picker, may hand it mailbox lists with offer, and then acts through
 * the view's hooks as a user would: typing, field commands, clicks and ⌘-keys. The effects are
 * read from the view's lines and highlight, from the picks the completion collects, and from the
 * recents stored under paletteRecents. Opening comes first in each test, and a rig can be opened
 * again after its palette has ended.
 */
#include "app/pickers/PalettePicker.hpp"

#include "core/keys/ChordAction.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "support/app/FakePickerViews.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::commandKey;
using fixtures::FakePalettePickerView;
using Picks = std::vector<std::optional<Pick>>;

// One index goes with each name of a path, so the two names of acme below take {1, 0}.
const MailboxEntry inbox({"Inbox"}, {0});
const MailboxEntry acme({"Work", "Acme"}, {1, 0});
/// A name no Command's title matches.
const MailboxEntry rare({"Xqzw"}, {2});

// The usual setup: the Gmail keymap and no layout fallback, so a Cyrillic character is not
// translated back to a Latin one.
PalettePicker::Setup gmail() {
    return {EffectiveKeymap::gmail(), std::nullopt};
}

// The picker is declared last because its constructor is given defaults, and its view factory
// reads the view member through the captured this. That pointer also means a rig has to stay where
// it was built.
struct PalettePickerRig : fixtures::PickerWorld {
    std::shared_ptr<platform::InMemoryUserDefaults> defaults;
    std::shared_ptr<FakePalettePickerView> view = std::make_shared<FakePalettePickerView>();
    PalettePicker picker;

    // The dictionary plays the part of what an earlier run left in the defaults; without it the
    // palette opens with no recents.
    explicit PalettePickerRig(PropertyList::Dictionary stored = {})
        : defaults(std::make_shared<platform::InMemoryUserDefaults>(std::move(stored))),
          picker({session(), defaults, beeper, [this] { return view; }}) {}

    void open(PalettePicker::Setup setup = gmail()) {
        picker.present(std::move(setup), mailPid, std::nullopt, completion());
    }
    // Expects the picker to take the command, so it suits only keys the palette handles, which it
    // does even when there is no row to move to or pick.
    void key(FieldCommand command) { EXPECT_TRUE(view->hooks.onFieldCommand(command)); }
    /// The line that offers the item; -1 when none does.
    int lineOf(const PaletteItem& item) const {
        for (std::size_t index = 0; index < view->lines.size(); ++index) {
            // asRow gives null for a heading, so headings are passed over before the item is
            // compared.
            if (const PaletteRow* row = view->lines[index].asRow(); row && row->item == item) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }
    // The highlight has to be on a row when this is called, since the item is read straight
    // through asRow, which is null for a heading.
    std::optional<PaletteItem> highlighted() const {
        return view->selected
                   ? std::optional(view->lines[static_cast<std::size_t>(*view->selected)].asRow()->item)
                   : std::nullopt;
    }
    /// The indices of the row lines.
    std::vector<int> rowLines() const {
        std::vector<int> rows;
        for (std::size_t index = 0; index < view->lines.size(); ++index) {
            if (view->lines[index].asRow()) {
                rows.push_back(static_cast<int>(index));
            }
        }
        return rows;
    }
    // Holds nothing until the picker has written its recents, which the tests tell apart from a
    // written but empty list.
    std::optional<PropertyList> stored() const { return defaults->value("paletteRecents"); }
    // Looks the line up at the moment of the click, because offers and typing shift the lines. If
    // the item is missing, the failed assertion leaves only this helper and the test goes on.
    void click(const PaletteItem& item) {
        const int line = lineOf(item);
        ASSERT_GE(line, 0);
        view->hooks.onClick(line);
    }
};

TEST(PalettePicker, OpensWithTheEmptyQueryRowsTheStoredRecentsFirst) {
    PalettePickerRig fresh;
    fresh.open();
    ASSERT_FALSE(fresh.view->lines.empty());
    EXPECT_EQ(fresh.view->lines[0], PaletteLine::heading(PaletteSection::commands));
    EXPECT_EQ(fresh.view->selected, 1);
    EXPECT_FALSE(fresh.view->status);
    EXPECT_EQ(fresh.view->chord, "\u2318K");
    // The list is at its cap, so the panel is the full height centred on the screen.
    EXPECT_EQ(fresh.view->panel->calls[0], "alpha 1") << "never transparent: the Commands are ready";
    EXPECT_NE(
        std::find(fresh.view->panel->calls.begin(), fresh.view->panel->calls.end(), "frame 440 230 560 440"),
        fresh.view->panel->calls.end());

    PalettePickerRig remembered(
        {{"paletteRecents", PropertyList::Array{"action.openSettings", "command.nope", "command.trash"}}});
    remembered.open();
    EXPECT_EQ(remembered.view->lines[0], PaletteLine::heading(PaletteSection::recent));
    EXPECT_EQ(remembered.view->lines[1].asRow()->item, PaletteItem::action(PaletteAction::openSettings));
    EXPECT_EQ(remembered.view->lines[2].asRow()->item, PaletteItem::command(Command::trash));
    EXPECT_EQ(remembered.view->lines[3], PaletteLine::heading(PaletteSection::commands));

    // One element that is not a string spoils the whole list: because of the 7, even the valid
    // command.trash is not shown and the first heading is already that of the commands.
    PalettePickerRig damaged({{"paletteRecents", PropertyList::Array{"command.trash", 7}}});
    damaged.open();
    EXPECT_EQ(damaged.view->lines[0], PaletteLine::heading(PaletteSection::commands));
}

TEST(PalettePicker, KeepsTheHighlightedItemWhenTheMailboxesArrive) {
    PalettePickerRig rig;
    rig.open();
    const PaletteItem moveTo = PaletteItem::action(PaletteAction::moveTo);
    rig.view->setHighlight(rig.lineOf(moveTo));
    const int before = rig.lineOf(moveTo);
    // The first list holds the mailboxes to go to, the second the targets for moving and copying.
    // The highlight follows the item and not the line number: new lines above push the action
    // down, and the selection has to go down with it.
    rig.picker.offer({inbox, acme}, {acme});
    EXPECT_GT(rig.lineOf(moveTo), before) << "the Go to mailboxes come before the actions";
    EXPECT_EQ(rig.highlighted(), moveTo);

    // Nothing highlighted (nothing matched) gives the first row once there is one.
    rig.view->type("xqzw");
    // No command matches this text, so only a mailbox can fill the list: it is empty here and
    // gains a row when rare is offered.
    rig.picker.offer({}, {});
    EXPECT_TRUE(rig.view->lines.empty());
    rig.picker.offer({inbox, rare}, {acme});
    EXPECT_EQ(rig.view->text, "xqzw") << "the search text stays as typed";
    EXPECT_EQ(rig.highlighted(), PaletteItem::mailbox(rare, MailboxPickerMode::goTo));
    EXPECT_EQ(rig.view->selected, rig.rowLines().front());

    // Typing starts again from the first row.
    rig.view->setHighlight(rig.rowLines().back());
    rig.view->type("arch");
    EXPECT_EQ(rig.view->selected, rig.rowLines().front());

    rig.key(FieldCommand::cancel);
    const int shows = rig.view->shows;
    // The palette has ended with the cancel. A late offer or late typing must neither show
    // anything again nor call the completion a second time.
    rig.picker.offer({inbox}, {});
    rig.view->type("trash");
    EXPECT_EQ(rig.view->shows, shows) << "lists and typing after the close change nothing";
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
}

// A page is nine rows, and a move stops at the ends: Page Up from place 2 would reach -7 and lands
// on 0. With nothing highlighted, Down begins at the first row, while Up and Page Up begin at the
// last.
TEST(PalettePicker, MovesTheHighlightOverRowsOnlyWithoutWrapping) {
    // Where the highlight stands before the key: a place among the rows, nowhere at all, or on a
    // heading line.
    enum From { first, third, thirdFromLast, last, none, heading };
    static const struct {
        const char* name;
        From from;
        FieldCommand command;
        /// Position among the rows; -1 is the last.
        int to;
    } cases[] = {
        {"down", first, FieldCommand::down, 1},
        {"Tab is down", first, FieldCommand::tab, 1},
        {"up", third, FieldCommand::up, 1},
        {"Shift-Tab is up", third, FieldCommand::backTab, 1},
        {"up at the first stays", first, FieldCommand::up, 0},
        {"down at the last stays", last, FieldCommand::down, -1},
        {"up with nothing highlighted goes to the last", none, FieldCommand::up, -1},
        {"down with nothing highlighted goes to the first", none, FieldCommand::down, 0},
        {"Page Down moves nine rows, skipping headings", first, FieldCommand::pageDown, 9},
        {"Page Down near the end stops at the last", thirdFromLast, FieldCommand::pageDown, -1},
        {"Page Up near the start stops at the first", third, FieldCommand::pageUp, 0},
        {"Page Up with nothing highlighted goes to the last", none, FieldCommand::pageUp, -1},
        {"a highlighted heading counts as nothing", heading, FieldCommand::down, 0},
    };
    for (const auto& testCase : cases) {
        PalettePickerRig rig;
        rig.open();
        rig.picker.offer({inbox, acme}, {});
        const std::vector<int> rows = rig.rowLines();
        // Nine rows down from the first must land short of the last row, or the page move could
        // not be told from a stop at the end.
        ASSERT_GT(rows.size(), 12u);
        // Turns a place among the rows into a line number, counting from the end when it is
        // negative: with 15 rows, -1 is rows[14] and -3 is rows[12].
        const auto at = [&rows](int position) {
            return rows[static_cast<std::size_t>(position < 0 ? static_cast<int>(rows.size()) + position
                                                              : position)];
        };
        // The highlight is set on the view without going through a hook, so the picker has to read
        // it from the view when the key arrives.
        switch (testCase.from) {
        case first:
            rig.view->selected = at(0);
            break;
        case third:
            rig.view->selected = at(2);
            break;
        case thirdFromLast:
            rig.view->selected = at(-3);
            break;
        case last:
            rig.view->selected = at(-1);
            break;
        case none:
            rig.view->selected.reset();
            break;
        case heading:
            rig.view->selected = 0;
            break;
        }
        rig.key(testCase.command);
        EXPECT_EQ(rig.view->selected, at(testCase.to)) << testCase.name;
    }
}

TEST(PalettePicker, ControlNAndPMoveLikeDownAndUp) {
    PalettePickerRig rig;
    rig.open();
    const std::vector<int> rows = rig.rowLines();
    // Two steps down and one up visit places 1, 2 and 1, so the highlight ends on rows[1]. A
    // control key the picker has no use for, such as "a", is answered with false.
    EXPECT_TRUE(rig.view->hooks.onControlKey("n"));
    EXPECT_TRUE(rig.view->hooks.onControlKey("n"));
    EXPECT_TRUE(rig.view->hooks.onControlKey("p"));
    EXPECT_EQ(rig.view->selected, rows[1]);
    EXPECT_FALSE(rig.view->hooks.onControlKey("a"));
}

// Modifiers have to match exactly, except that Caps Lock is let through along with the capital K
// it brings. A changed chord replaces the default: once ⌘⌥P is set, ⌘K is not taken and the
// palette stays open.
TEST(PalettePicker, ThePaletteChordClosesItAsTheOpeningsKeymapNamesIt) {
    KeyOverrides otherChord;
    otherChord.chords = {
        {ChordAction::commandPalette, KeyChord({Modifiers::command, Modifiers::option}, "p")}};
    KeyOverrides returnChord;
    // The event for this chord carries no character, so it can only be recognised by its key code,
    // 36.
    returnChord.chords = {{ChordAction::commandPalette, KeyChord(Modifiers::command, KeyChord::returnKey)}};
    const auto keymap = [](KeyOverrides overrides) {
        return EffectiveKeymap(BaseKeymap::gmail, std::move(overrides), ReplyKey::reply, SendKey::send, {});
    };
    // On this layout key 40 types "л", but the layout's ⌘ layer lets the key still count as K. The
    // last two cases send the same event with and without this fallback.
    const LayoutFallback russian(fixtures::russianScan(), EffectiveKeymap::gmail().characters());
    const struct {
        const char* name;
        PalettePicker::Setup setup;
        KeyEvent event;
        // Also the hook's expected answer: the key is taken exactly when it closes the palette.
        bool closes;
    } cases[] = {
        {"⌘K", gmail(), commandKey(40, "k"), true},
        {"⌘K with Caps Lock", gmail(), commandKey(40, "K", KeyEventFlags::capsLock), true},
        {"⌘⇧K is another chord", gmail(), commandKey(40, "k", KeyEventFlags::shift), false},
        {"⌘J", gmail(), commandKey(38, "j"), false},
        {"a changed chord",
         {keymap(otherChord), std::nullopt},
         commandKey(35, "p", KeyEventFlags::option),
         true},
        {"... and the old one no longer", {keymap(otherChord), std::nullopt}, commandKey(40, "k"), false},
        {"Return by its key code", {keymap(returnChord), std::nullopt}, commandKey(36, ""), true},
        {"⌘K on a Cyrillic layout through its ⌘ layer",
         {EffectiveKeymap::gmail(), russian},
         commandKey(40, "\u043B"),
         true},
        {"... but not without the layout", gmail(), commandKey(40, "\u043B"), false},
    };
    for (const auto& testCase : cases) {
        PalettePickerRig rig;
        rig.open(testCase.setup);
        EXPECT_EQ(rig.view->hooks.onCommandKey(testCase.event), testCase.closes) << testCase.name;
        EXPECT_EQ(rig.picker.isOpen(), !testCase.closes) << testCase.name;
        EXPECT_EQ(rig.picks, testCase.closes ? Picks{std::nullopt} : Picks{}) << testCase.name;
    }
}

TEST(PalettePicker, MoveToFillsTheFieldWhileItsListIsKnownAndEndsWithTheCommandOtherwise) {
    PalettePickerRig rig;
    rig.open();
    rig.picker.offer({inbox}, {acme});
    // With targets known, the action does not end the palette. It writes "move " into the field
    // and puts the caret after those 5 characters, ready for a mailbox name. Nothing has been
    // picked yet, so nothing is stored.
    rig.click(PaletteItem::action(PaletteAction::moveTo));
    EXPECT_EQ(rig.view->text, "move ");
    EXPECT_EQ(rig.view->caret, 5);
    EXPECT_TRUE(rig.picker.isOpen());
    EXPECT_GE(rig.lineOf(PaletteItem::mailbox(acme, MailboxPickerMode::moveTo)), 0);
    EXPECT_EQ(rig.view->selected, rig.rowLines().front());
    EXPECT_FALSE(rig.stored()) << "the recents are left alone";

    rig.view->editing = false;
    // Emptying the field brings back the list that offers the copy action. As the field is no
    // longer being edited, clicking the action sets the text but no caret.
    rig.view->type("");
    rig.click(PaletteItem::action(PaletteAction::copyTo));
    EXPECT_EQ(rig.view->text, "copy ");
    EXPECT_FALSE(rig.view->caret) << "no caret to place outside the field";

    rig.click(PaletteItem::mailbox(acme, MailboxPickerMode::copyTo));
    EXPECT_EQ(rig.picks, Picks{Pick::mailbox(acme, MailboxPickerMode::copyTo)});
    // The recents are written even so: the mailbox is left out of them, which makes an empty array
    // and not a missing value.
    EXPECT_EQ(rig.stored(), PropertyList(PropertyList::Array{})) << "a mailbox is never stored";

    PalettePickerRig empty;
    empty.open();
    // Without targets the prefix would have nothing to list, so the action ends the palette with
    // its command. It is remembered as action.moveTo although the pick itself is a command.
    empty.picker.offer({inbox}, {});
    empty.click(PaletteItem::action(PaletteAction::moveTo));
    EXPECT_EQ(empty.picks, Picks{Pick::command(Command::moveTo)});
    EXPECT_EQ(empty.stored(), PropertyList(PropertyList::Array{"action.moveTo"}));
}

TEST(PalettePicker, StoresTheLastThreeCommandsAndActionsNewestFirst) {
    PalettePickerRig rig;
    // One opening from start to pick, on the same rig each time, so that picks and recents build
    // up from call to call.
    const auto pickOnce = [&rig](const PaletteItem& item) {
        rig.open();
        rig.picker.offer({inbox, acme}, {acme});
        rig.click(item);
    };
    pickOnce(PaletteItem::command(Command::archive));
    pickOnce(PaletteItem::action(PaletteAction::copyMessageLink));
    pickOnce(PaletteItem::command(Command::trash));
    EXPECT_EQ(rig.stored(), PropertyList(PropertyList::Array{"command.trash", "action.copyMessageLink",
                                                             "command.archive"}));

    // Three places are kept. In memory the list goes from trash, link, archive to inbox, trash,
    // link, and leaving the mailbox out when writing makes two stored names.
    pickOnce(PaletteItem::mailbox(inbox, MailboxPickerMode::goTo));
    EXPECT_EQ(rig.picks,
              (Picks{Pick::command(Command::archive), Pick::command(Command::copyMessageLink),
                     Pick::command(Command::trash), Pick::mailbox(inbox, MailboxPickerMode::goTo)}));
    EXPECT_EQ(rig.stored(), PropertyList(PropertyList::Array{"command.trash", "action.copyMessageLink"}))
        << "the mailbox takes the oldest's place in memory but is never stored";

    // The mailbox is remembered for this run only, and offered first once its list is known.
    rig.open();
    // Until a mailbox list is offered the inbox cannot be shown, so trash holds the first row
    // under the recent heading.
    EXPECT_EQ(rig.view->lines[1].asRow()->item, PaletteItem::command(Command::trash));
    rig.picker.offer({inbox}, {});
    EXPECT_EQ(rig.view->lines[1].asRow()->item, PaletteItem::mailbox(inbox, MailboxPickerMode::goTo));
}

TEST(PalettePicker, KestrovaSettingsIsRememberedAndLeavesTheKeyboardWithTheSettings) {
    PalettePickerRig rig;
    int opened = 0;
    // The check inside would pass unnoticed if the callback never ran, so the counter proves that
    // it did.
    rig.picker.onOpenSettings = [&rig, &opened] {
        EXPECT_TRUE(rig.picks.empty()) << "before the palette ends";
        ++opened;
    };
    rig.open();
    rig.click(PaletteItem::action(PaletteAction::openSettings));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
    EXPECT_EQ(rig.stored(), PropertyList(PropertyList::Array{"action.openSettings"}));
    // Any activation still waiting in the scheduler would happen here, so the empty list means
    // that none was asked for.
    rig.scheduler->runUntilIdle();
    EXPECT_TRUE(rig.activation->calls.empty()) << "Mail is not made active";
    EXPECT_THAT(rig.view->panel->calls, ::testing::Contains("out without handing back"))
        << "nor given the keyboard by the closing panel";

    rig.open();
    // Cancelling is the contrast: now the panel hands the keyboard back. The list holds one call
    // only, so the opening that led to the settings added none.
    rig.key(FieldCommand::cancel);
    rig.scheduler->runUntilIdle();
    EXPECT_EQ(rig.activation->calls, std::vector<std::string>{"activate 42"});
    EXPECT_THAT(rig.view->panel->calls, ::testing::Contains("out"));
}

TEST(PalettePicker, ReturnWithNothingToPickBeepsAndHeadingsAreNeverPicked) {
    PalettePickerRig rig;
    rig.open();
    rig.view->hooks.onClick(0);
    rig.view->hooks.onClick(static_cast<int>(rig.view->lines.size()));
    EXPECT_TRUE(rig.picker.isOpen());

    rig.view->type("zzqxj");
    EXPECT_TRUE(rig.view->lines.empty());
    EXPECT_EQ(rig.view->status, "No matching commands");
    EXPECT_FALSE(rig.view->selected);
    // Searching from position 0 only asks whether the text begins with "frame". The last panel
    // call does not, so emptying the list did not end with a new size for the panel.
    EXPECT_EQ(rig.view->panel->calls.back().rfind("frame", 0), std::string::npos);
    // Both keys are taken although there is no row, but only Return beeps, as the count of 1
    // shows.
    rig.key(FieldCommand::down);
    rig.key(FieldCommand::newline);
    EXPECT_EQ(rig.beeper->beeps, 1);
    EXPECT_TRUE(rig.picks.empty());

    rig.view->type("arch");
    rig.key(FieldCommand::newline);
    EXPECT_EQ(rig.picks, Picks{Pick::command(Command::archive)});
    rig.view->hooks.onClick(1);
    EXPECT_EQ(rig.picks.size(), 1u) << "a late click";
}

} // namespace
} // namespace kestrova
