/*
 * Tests the hub in front of four pickers: mailbox, snooze, palette and snippets. present starts
 * the picker of a kind with a completion, offer brings the content to a picker that waits for it,
 * and dismiss ends whatever is open with an empty pick. Each picker has its own fake view, so a
 * test types and presses keys on the view of the kind it opened and reads the outcome from the
 * picks. The setups of the palette and the snippets are callbacks asked at each opening. The last
 * test puts every kind through one table of keys.
 */
#include "app/pickers/PickerHub.hpp"

#include "core/keys/ChordAction.hpp"
#include "core/snooze/SnoozeMenu.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "support/app/FakePickerViews.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeMailboxPickerView;
using fixtures::FakePalettePickerView;
using fixtures::FakeSnippetPickerView;
using fixtures::FakeSnoozePickerView;
using Picks = std::vector<std::optional<Pick>>;

const MailboxEntry inboxEntry({"Inbox"}, {0});
const Snippet thanks{
    .id = "thanks", .name = "Thanks", .subject = "", .body = "Thank you!", .created = 0, .stamp = {}};

// The library holds a single snippet, which is highlighted as soon as the picker opens, so Return
// picks it without any typing.
Pickers::SnippetSetup withThanks() {
    return {SnippetLibrary{{thanks}}, {}, EffectiveKeymap::gmail(), std::nullopt};
}

// The views and the clock are declared before the hub because the callbacks given to it reach them
// through this. Members are destroyed in reverse order, so they also outlast the rig's own hold on
// the hub.
struct PickerHubRig : fixtures::PickerWorld {
    std::shared_ptr<FakeMailboxPickerView> mailboxView = std::make_shared<FakeMailboxPickerView>();
    std::shared_ptr<FakeSnoozePickerView> snoozeView = std::make_shared<FakeSnoozePickerView>();
    std::shared_ptr<FakePalettePickerView> paletteView = std::make_shared<FakePalettePickerView>();
    std::shared_ptr<FakeSnippetPickerView> snippetView = std::make_shared<FakeSnippetPickerView>();
    // A fixed time makes the snooze dates repeatable, and the expected date is worked out from
    // this same clock.
    SnoozeClock clock = testing::newYorkAt(2026, 1, 14, 10, 15, 20);
    std::shared_ptr<PickerHub> made = PickerHub::make({
        .mailbox = {session(), beeper, [this] { return mailboxView; }},
        .snooze = {session(), beeper, [this] { return clock; }, [this] { return snoozeView; }},
        .palette = {session(), std::make_shared<platform::InMemoryUserDefaults>(), beeper,
                    [this] { return paletteView; }},
        .snippets = {session(), beeper, icu::Locale("en_US"), [this] { return snippetView; }},
    });
    PickerHub& hub = *made;

    PickerHubRig() { hub.setSnippetSetup(withThanks); }
    // Every opening made here reports to the rig's picks, so the answers of several open pickers
    // gather in one list.
    void present(const PickerKind& kind) { hub.present(kind, mailPid, std::nullopt, completion()); }
    /// Return in the field of the picker of `kind`.
    void pressReturn(const PickerKind& kind) {
        // Three kinds are asked for by name and the palette is what remains, so a further kind
        // would need a branch of its own here.
        if (kind.as<PickerKind::Mailbox>()) {
            mailboxView->hooks.onFieldCommand(FieldCommand::newline);
        } else if (kind.as<PickerKind::Snooze>()) {
            snoozeView->hooks.onFieldCommand(FieldCommand::newline);
        } else if (kind.as<PickerKind::Snippets>()) {
            snippetView->hooks.onFieldCommand(FieldCommand::newline);
        } else {
            paletteView->hooks.onFieldCommand(FieldCommand::newline);
        }
    }
};

TEST(PickerHub, RoutesEachKindAndItsContentToItsPicker) {
    const struct {
        const char* name;
        PickerKind kind;
        PickerContent content;
        const char* typed;
        // A function and not a value, because the snooze pick needs the clock of a rig that is
        // made only inside the loop.
        std::function<Pick(const PickerHubRig&)> expected;
    } cases[] = {
        {"mailbox", PickerKind::mailbox(MailboxPickerMode::moveTo), PickerContent::mailboxes({inboxEntry}),
         "inb", [](const PickerHubRig&) { return Pick::mailbox(inboxEntry, MailboxPickerMode::moveTo); }},
        {"snooze", PickerKind::snooze(), PickerContent::snooze(), "tom",
         [](const PickerHubRig& rig) {
             // Builds the menu for the same text and clock and takes its first row, the one Return
             // picks after typing.
             return Pick::snooze(SnoozeMenu("tom", rig.clock).rows().front().date, rig.clock.calendar());
         }},
        {"palette", PickerKind::palette(), PickerContent::palette({inboxEntry}, {inboxEntry}), "archive",
         [](const PickerHubRig&) { return Pick::command(Command::archive); }},
        {"snippets", PickerKind::snippets(), PickerContent::snippets(), "than",
         [](const PickerHubRig&) { return Pick::snippet(thanks); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PickerHubRig rig;
        rig.present(testCase.kind);
        EXPECT_TRUE(rig.hub.isPresented());
        // Has to follow the opening, for an offer to a picker that is not open does nothing.
        rig.hub.offer(testCase.content);
        if (testCase.kind.as<PickerKind::Mailbox>()) {
            rig.mailboxView->type(testCase.typed);
        } else if (testCase.kind.as<PickerKind::Snooze>()) {
            rig.snoozeView->type(testCase.typed);
        } else if (testCase.kind.as<PickerKind::Snippets>()) {
            rig.snippetView->type(testCase.typed);
        } else {
            rig.paletteView->type(testCase.typed);
        }
        rig.pressReturn(testCase.kind);
        EXPECT_EQ(rig.picks, Picks{testCase.expected(rig)});
        EXPECT_FALSE(rig.hub.isPresented());
    }
}

TEST(PickerHub, AsksThePaletteSetupAtEachOpening) {
    PickerHubRig rig;
    int asked = 0;
    rig.hub.setPaletteSetup([&asked] {
        ++asked;
        return Pickers::PaletteSetup{EffectiveKeymap::gmail(), std::nullopt};
    });
    rig.present(PickerKind::palette());
    // The palette has to end in between, since presenting a picker that is still open is answered
    // with nothing.
    rig.hub.dismiss();
    rig.present(PickerKind::palette());
    EXPECT_EQ(asked, 2);
}

TEST(PickerHub, ASecondOpeningOfAnOpenPickerIsAnsweredWithNothingAtOnce) {
    PickerHubRig rig;
    rig.present(PickerKind::snooze());
    // The typed text marks the first opening: had the second one started the picker afresh, "tom"
    // would be gone.
    rig.snoozeView->type("tom");
    rig.present(PickerKind::snooze());
    // This empty pick answers the second opening; the first is still waiting for its own.
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
    EXPECT_EQ(rig.snoozeView->text, "tom");
    EXPECT_TRUE(rig.hub.isPresented());
}

TEST(PickerHub, OffersReachTheirPickersOnlyWhileTheyWaitAndSnippetOffersDoNothing) {
    PickerHubRig rig;
    // Nothing has been presented yet, so these offers must neither open a picker nor call a
    // completion.
    rig.hub.offer(PickerContent::snippets());
    rig.hub.offer(PickerContent::snooze());
    rig.hub.offer(PickerContent::mailboxes({inboxEntry}));
    rig.hub.offer(PickerContent::palette({}, {}));
    EXPECT_FALSE(rig.hub.isPresented());
    EXPECT_TRUE(rig.picks.empty());

    rig.present(PickerKind::snippets());
    // Snippets come from the setup at opening, so an offer has nothing to add and must not even
    // show the list again.
    const int shows = rig.snippetView->shows;
    rig.hub.offer(PickerContent::snippets());
    EXPECT_EQ(rig.snippetView->shows, shows);
    rig.present(PickerKind::snooze());
    EXPECT_TRUE(rig.snoozeView->panel->calls.back() != "alpha 1") << "still loading";
    // The offer carries no data and only ends the wait. Exactly one "alpha 1" in the calls means
    // that the panel was made visible by it, and only once.
    rig.hub.offer(PickerContent::snooze());
    EXPECT_EQ(std::ranges::count(rig.snoozeView->panel->calls, "alpha 1"), 1);
}

TEST(PickerHub, RemembersAPickedSnippetBeforeTheEngineHearsOfIt) {
    PickerHubRig rig;
    std::vector<std::optional<std::string>> seen;
    // Brings its own completion in order to read lastPickedSnippet during the call itself. Read
    // afterwards, the value would not tell whether it was set before or after the completion ran.
    const auto open = [&rig, &seen] {
        rig.hub.present(PickerKind::snippets(), PickerHubRig::mailPid, std::nullopt,
                        [&rig, &seen](std::optional<Pick>) { seen.push_back(rig.hub.lastPickedSnippet()); });
    };
    EXPECT_EQ(rig.hub.lastPickedSnippet(), std::nullopt);
    open();
    rig.pressReturn(PickerKind::snippets());
    open();
    // A cancelled picker calls its completion too, so seen gets a second entry, which still holds
    // the snippet of the first opening.
    rig.snippetView->hooks.onFieldCommand(FieldCommand::cancel);
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"thanks", "thanks"}))
        << "a cancelled picker leaves it as it was";
    EXPECT_EQ(rig.hub.lastPickedSnippet(), "thanks");
}

TEST(PickerHub, AsksTheSnippetSetupAtEachOpening) {
    PickerHubRig rig;
    int asked = 0;
    // Takes the place of the setup from the rig's constructor, adding a count of how often it is
    // asked.
    rig.hub.setSnippetSetup([&asked] {
        ++asked;
        return withThanks();
    });
    int opened = 0;
    rig.hub.setSnippetsOpenSettings([&opened] { ++opened; });
    rig.present(PickerKind::snippets());
    rig.hub.dismiss();
    rig.present(PickerKind::snippets());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rig.snippetView->highlightedName(), "Thanks");

    rig.hub.dismiss();
    // With an empty library, Return acts on the Settings line and not on a snippet. The picker was
    // dismissed first, so the next opening asks this new setup.
    rig.hub.setSnippetSetup([] {
        return Pickers::SnippetSetup{{}, {}, EffectiveKeymap::gmail(), std::nullopt};
    });
    rig.present(PickerKind::snippets());
    rig.pressReturn(PickerKind::snippets());
    EXPECT_EQ(opened, 1) << "the Settings line runs the hub's callback";
}

// Different pickers may be open at the same time, each with its own completion to answer; the last
// case opens all four.
TEST(PickerHub, DismissEndsEveryOpenPickerOnceWithNothing) {
    static const struct {
        const char* name;
        std::vector<PickerKind> open;
    } cases[] = {
        {"none", {}},
        {"one", {PickerKind::snooze()}},
        {"several",
         {PickerKind::mailbox(MailboxPickerMode::goTo), PickerKind::snooze(), PickerKind::palette(),
          PickerKind::snippets()}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PickerHubRig rig;
        for (const PickerKind& kind : testCase.open) {
            rig.present(kind);
        }
        rig.hub.dismiss();
        // Expects one empty pick for each opened picker, which is an empty list in the first case.
        // The second dismiss finds nothing open and must leave that number as it is.
        EXPECT_EQ(rig.picks, Picks(testCase.open.size(), std::nullopt));
        EXPECT_FALSE(rig.hub.isPresented());
        rig.hub.dismiss();
        EXPECT_EQ(rig.picks.size(), testCase.open.size());
    }
}

/// Twelve of each thing a picker lists, so that every move has room.
struct KeyRig : PickerHubRig {
    // The base constructor has already set the setup with one snippet; this one replaces it before
    // any picker opens.
    KeyRig() {
        hub.setSnippetSetup([] {
            std::vector<Snippet> snippets;
            // The numbers 10 to 21 give twelve names of equal length, so their order by name and
            // by number is the same.
            for (int number = 10; number < 22; ++number) {
                const std::string name = "Snippet " + std::to_string(number);
                snippets.push_back(
                    {.id = name, .name = name, .subject = "", .body = name, .created = 0, .stamp = {}});
            }
            return Pickers::SnippetSetup{
                SnippetLibrary{snippets}, {}, EffectiveKeymap::gmail(), std::nullopt};
        });
    }
    void open(const PickerKind& kind) {
        // Presents first and offers afterwards, because only an open picker accepts content. The
        // palette gets the same twelve mailboxes both as places to go to and as targets for
        // moving.
        present(kind);
        std::vector<MailboxEntry> mailboxes;
        for (int number = 0; number < 12; ++number) {
            mailboxes.emplace_back(std::vector<std::string>{"Box " + std::to_string(number)},
                                   std::vector<int>{number});
        }
        hub.offer(kind.as<PickerKind::Mailbox>()   ? PickerContent::mailboxes(mailboxes)
                  : kind.as<PickerKind::Snooze>()  ? PickerContent::snooze()
                  : kind.as<PickerKind::Palette>() ? PickerContent::palette(mailboxes, mailboxes)
                                                   : PickerContent::snippets());
    }
    /// The line highlighted in the panel of `kind`.
    std::optional<int> selected(const PickerKind& kind) const {
        if (kind.as<PickerKind::Mailbox>()) {
            return mailboxView->selected;
        }
        if (kind.as<PickerKind::Snooze>()) {
            return snoozeView->selected;
        }
        return kind.as<PickerKind::Palette>() ? paletteView->selected : snippetView->selected;
    }
    // Tells whether the picker took the key; false means that it is left to the search field.
    bool field(const PickerKind& kind, FieldCommand command) { return hooks(kind).onFieldCommand(command); }
    bool control(const PickerKind& kind, const std::string& character) {
        return hooks(kind).onControlKey(character);
    }
    /// The mailbox and snooze pickers take no ⌘-shortcut, for no chord closes them.
    bool command(const PickerKind& kind, const KeyEvent& event) {
        const PickerView::Hooks& set = hooks(kind);
        // A hook that is not set counts as a key not taken. It has to be tested first, since
        // calling an empty std::function throws.
        return set.onCommandKey && set.onCommandKey(event);
    }

private:
    // One place that finds the hooks for a kind, so that field, control and command need not tell
    // the views apart.
    const PickerView::Hooks& hooks(const PickerKind& kind) const {
        if (kind.as<PickerKind::Mailbox>()) {
            return mailboxView->hooks;
        }
        if (kind.as<PickerKind::Snooze>()) {
            return snoozeView->hooks;
        }
        return kind.as<PickerKind::Palette>() ? paletteView->hooks : snippetView->hooks;
    }
};

/// The chord that opens a picker of these rules, as a key event; the palette's for a picker that
/// has none, which must leave it open.
KeyEvent chordEvent(const PickerKeyRules& rules) {
    // The chord's key fills both character fields, and its modifier bits are used unchanged as
    // event flags, which relies on the two types giving the same bits the same meaning.
    const KeyChord chord = defaultChord(rules.chord.value_or(ChordAction::commandPalette));
    return {.keyCode = 0,
            .characters = chord.key(),
            .charactersIgnoringModifiers = chord.key(),
            .flags = KeyEventFlags(chord.modifiers().rawValue())};
}

// Four kinds and six keys make 24 runs, each with a rig of its own, so a picker closed by one key
// does not affect the next.
TEST(PickerHub, TheKeysOfEveryPickerActAsItsRowOfTheKeyTableSays) {
    const struct {
        const char* name;
        PickerKind kind;
        // Drives the expectations below: whether Tab moves the highlight, how many rows a page
        // has, and the chord that closes the picker, if there is one.
        PickerKeyRules rules;
    } kinds[] = {
        {"mailbox", PickerKind::mailbox(MailboxPickerMode::goTo), {{.tab = false, .page = 10}, std::nullopt}},
        {"snooze", PickerKind::snooze(), {{.tab = false, .page = 0}, std::nullopt}},
        {"palette", PickerKind::palette(), {{.tab = true, .page = 9}, ChordAction::commandPalette}},
        {"snippets", PickerKind::snippets(), {{.tab = true, .page = 9}, ChordAction::snippetPicker}},
    };
    enum class Outcome { down, up, closes, leftToTheField };
    const struct {
        const char* name;
        std::function<bool(KeyRig&, const PickerKind&, const PickerKeyRules&)> press;
        // Worked out from the rules, so that one entry serves every kind: Tab means down for the
        // palette and the snippets but stays with the field for the other two.
        std::function<Outcome(const PickerKeyRules&)> outcome;
    } keys[] = {
        {"Tab",
         [](KeyRig& rig, const PickerKind& kind, const PickerKeyRules&) {
             return rig.field(kind, FieldCommand::tab);
         },
         [](const PickerKeyRules& rules) {
             return rules.moves.tab ? Outcome::down : Outcome::leftToTheField;
         }},
        {"Page Down",
         [](KeyRig& rig, const PickerKind& kind, const PickerKeyRules&) {
             return rig.field(kind, FieldCommand::pageDown);
         },
         [](const PickerKeyRules& rules) {
             // A page of 0 rows stands for no page moves at all, so the snooze picker leaves Page
             // Down to the field.
             return rules.moves.page > 0 ? Outcome::down : Outcome::leftToTheField;
         }},
        {"Control-N",
         [](KeyRig& rig, const PickerKind& kind, const PickerKeyRules&) { return rig.control(kind, "n"); },
         [](const PickerKeyRules&) { return Outcome::down; }},
        {"Control-P",
         [](KeyRig& rig, const PickerKind& kind, const PickerKeyRules&) { return rig.control(kind, "p"); },
         [](const PickerKeyRules&) { return Outcome::up; }},
        {"Escape",
         [](KeyRig& rig, const PickerKind& kind, const PickerKeyRules&) {
             return rig.field(kind, FieldCommand::cancel);
         },
         [](const PickerKeyRules&) { return Outcome::closes; }},
        {"its chord",
         [](KeyRig& rig, const PickerKind& kind, const PickerKeyRules& rules) {
             // The mailbox and snooze pickers are sent the palette's chord here and must stay
             // open.
             return rig.command(kind, chordEvent(rules));
         },
         [](const PickerKeyRules& rules) { return rules.chord ? Outcome::closes : Outcome::leftToTheField; }},
    };
    for (const auto& [kindName, kind, rules] : kinds) {
        SCOPED_TRACE(kindName);
        // The rules written in the table have to equal those the hub reports before they are used
        // to judge the keys.
        EXPECT_EQ(PickerHub::keyRules(kind), rules);
        for (const auto& key : keys) {
            SCOPED_TRACE(key.name);
            KeyRig rig;
            rig.open(kind);
            // One row down first, so that a move either way shows.
            ASSERT_TRUE(rig.field(kind, FieldCommand::down));
            const std::optional<int> before = rig.selected(kind);
            ASSERT_TRUE(before.has_value());
            const bool taken = key.press(rig, kind, rules);
            const std::optional<int> after = rig.selected(kind);
            switch (key.outcome(rules)) {
            case Outcome::down:
                EXPECT_TRUE(taken);
                // Only the direction is checked, not the distance. A lost highlight turns into -1,
                // which is below every line, and so fails.
                EXPECT_GT(after.value_or(-1), *before);
                break;
            case Outcome::up:
                EXPECT_TRUE(taken);
                // Here a lost highlight falls back to the old line, which is not less than itself,
                // so it fails as well.
                EXPECT_LT(after.value_or(*before), *before);
                break;
            case Outcome::closes:
                EXPECT_TRUE(taken);
                EXPECT_FALSE(rig.hub.isPresented());
                EXPECT_EQ(rig.picks, Picks{std::nullopt});
                break;
            case Outcome::leftToTheField:
                EXPECT_FALSE(taken);
                // A key that is not taken must leave no trace: the same line stays highlighted and
                // the picker stays open.
                EXPECT_EQ(after, before);
                EXPECT_TRUE(rig.hub.isPresented());
                break;
            }
        }
    }
}

} // namespace
} // namespace kestrova
