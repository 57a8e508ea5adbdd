/*
 * Drives a snippet picker through a fake view and checks what the view shows and what the opening
 * is answered with. A rig hands the picker one shared fake view; present fills its lines,
 * highlight and preview, and the tests then fire the view's hooks as the real field and list
 * would. Answers gather in picks, where an opening that ends without a choice adds an empty entry,
 * so Picks{} means still unanswered and Picks{std::nullopt} means closed with nothing. Work queued
 * on the scheduler, such as handing the keyboard back, shows up after runUntilIdle. The last test
 * checks the preview texts without a picker.
 */
#include "app/pickers/SnippetPickerController.hpp"

#include "core/keys/ChordAction.hpp"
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
using fixtures::FakeSnippetPickerView;
using Picks = std::vector<std::optional<Pick>>;

// The creation time and stamp are fixed, so two snippets built from the same arguments compare
// equal. Tests rely on this when they compare a pick with a snippet from a fresh library().
Snippet snippet(std::string id, std::string name, std::string body = "Hello", std::string subject = "") {
    return Snippet{.id = std::move(id),
                   .name = std::move(name),
                   .subject = std::move(subject),
                   .body = std::move(body),
                   .created = 0,
                   .stamp = {}};
}

/// Eleven snippets named "Snippet 00" … "Snippet 10", bodies "Body 00" …; the last two recent.
SnippetPickerController::Setup library(std::vector<std::string> recent = {"s09", "s10"}) {
    SnippetLibrary snippets;
    for (int index = 0; index <= 10; ++index) {
        // Two digits keep the names from being prefixes of one another: unpadded, a search for
        // "snippet 1" would also fit "Snippet 10".
        const std::string number = (index < 10 ? "0" : "") + std::to_string(index);
        snippets.snippets.push_back(snippet("s" + number, "Snippet " + number, "Body " + number));
    }
    // The last member is the layout fallback; left empty, chords are matched without any help from
    // a keyboard layout.
    return {std::move(snippets), std::move(recent), EffectiveKeymap::gmail(), std::nullopt};
}

// With no snippets at all the picker offers its settings line, which is a different state from a
// search that finds nothing.
SnippetPickerController::Setup empty() {
    return {{}, {}, EffectiveKeymap::gmail(), std::nullopt};
}

// The picker's callbacks capture this, so a rig must stay where it was built and not be copied or
// moved.
struct SnippetPickerRig : fixtures::PickerWorld {
    std::shared_ptr<FakeSnippetPickerView> view = std::make_shared<FakeSnippetPickerView>();
    // The factory returns the same view for every opening, which lets a test look at the view, and
    // fire its hooks, after the picker has closed. It reads the view member when called, not when
    // the picker is built.
    SnippetPickerController picker{{session(), beeper, icu::Locale("en_US"), [this] { return view; }}};
    int settingsOpened = 0;

    SnippetPickerRig() {
        picker.onOpenSettings = [this] { ++settingsOpened; };
    }
    // The setup is taken by value and moved on, so a caller's setup stays usable and the default
    // builds a new library for each opening.
    void open(SnippetPickerController::Setup setup = library()) {
        picker.present(std::move(setup), mailPid, std::nullopt, completion());
    }
    // Expects the picker to report the command as handled, even where it just beeps or the
    // highlight can't move.
    void key(FieldCommand command) { EXPECT_TRUE(view->hooks.onFieldCommand(command)); }
    /// Whether the last placement made the panel 720 × 400.
    bool placedAt720By400() const {
        // Searches from the newest call backwards, so an earlier placement can't satisfy the
        // check. The space before 720 keeps a width such as 1720 from matching. Without any
        // placement the answer is false.
        for (auto call = view->panel->calls.rbegin(); call != view->panel->calls.rend(); ++call) {
            if (call->starts_with("frame")) {
                return call->ends_with(" 720 400");
            }
        }
        return false;
    }
    /// What the lines say, headings in brackets.
    std::vector<std::string> lineTexts() const {
        std::vector<std::string> texts;
        for (const SnippetLine& line : view->lines) {
            if (const SnippetLine::Heading* heading = line.asHeading()) {
                texts.push_back("[" + std::string(SnippetLines::headingText(heading->section)) + "]");
            } else if (const SnippetRow* row = line.asRow()) {
                texts.push_back(row->snippet.name);
            } else {
                // Whatever is neither a heading nor a snippet row is read as the settings line, so
                // a further kind of line would need a branch of its own here.
                texts.push_back(std::string(SnippetLines::addInSettingsText));
            }
        }
        return texts;
    }
};

TEST(SnippetPickerController, OpensShownWithTheRecentSnippetsFirstAndPreviewsTheHighlightedOne) {
    SnippetPickerRig rig;
    rig.open();
    EXPECT_TRUE(rig.picker.isOpen());
    // The first call on the panel already makes it opaque; there is no earlier, fainter stage
    // while something loads.
    EXPECT_EQ(rig.view->panel->calls.at(0), "alpha 1") << "never loading";
    const std::vector<std::string> texts = rig.lineTexts();
    // Two headings, the two recent snippets and the nine others make 13; listing the recent ones
    // again below would give 15. The assertion also protects the begin() + 5 that follows.
    ASSERT_EQ(texts.size(), 13u) << "the recent ones are not listed twice";
    // Parentheses build the vector from the iterator range, where braces would make a vector of
    // two iterators. The expected list needs its outer parentheses because the macro would
    // otherwise split it at the commas.
    EXPECT_EQ(std::vector(texts.begin(), texts.begin() + 5),
              (std::vector<std::string>{"[Recent]", "Snippet 09", "Snippet 10", "[Snippets]", "Snippet 00"}));
    EXPECT_EQ(rig.view->selected, 1);
    EXPECT_EQ(rig.view->shown.name, "Snippet 09");
    EXPECT_EQ(rig.view->chord, defaultChord(ChordAction::snippetPicker).label());
    EXPECT_FALSE(rig.view->status);
    EXPECT_TRUE(rig.placedAt720By400());
}

TEST(SnippetPickerController, MovesOverSnippetsOnlyWithoutWrapping) {
    // The enumerators are indexes into the from array in the loop below, so both must keep the
    // same order.
    enum From { first, third, thirdFromLast, last, none };
    static const struct {
        const char* name;
        From from;
        FieldCommand command;
        /// Position among the snippet lines; -1 is the last.
        int to;
    } cases[] = {
        {"down", first, FieldCommand::down, 1},
        {"down skips the heading", first, FieldCommand::pageDown, 9},
        {"Tab is down", first, FieldCommand::tab, 1},
        {"up", third, FieldCommand::up, 1},
        {"Shift-Tab is up", third, FieldCommand::backTab, 1},
        {"up at the first stays", first, FieldCommand::up, 0},
        {"down at the last stays", last, FieldCommand::down, -1},
        {"up with nothing highlighted goes to the last", none, FieldCommand::up, -1},
        {"down with nothing highlighted goes to the first", none, FieldCommand::down, 0},
        {"Page Down near the end stops at the last", thirdFromLast, FieldCommand::pageDown, -1},
        {"Page Up near the start stops at the first", third, FieldCommand::pageUp, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SnippetPickerRig rig;
        rig.open();
        std::vector<int> rows;
        for (std::size_t index = 0; index < rig.view->lines.size(); ++index) {
            if (rig.view->lines[index].asRow()) {
                rows.push_back(static_cast<int>(index));
            }
        }
        const auto at = [&rows](int position) {
            return rows[static_cast<std::size_t>(position < 0 ? static_cast<int>(rows.size()) + position
                                                              : position)];
        };
        const std::optional<int> from[] = {at(0), at(2), at(-3), at(-1), std::nullopt};
        // The highlight is set on the view itself, and the picker moves on from there, so a case
        // can begin anywhere without keys pressed first.
        rig.view->selected = from[testCase.from];
        rig.key(testCase.command);
        EXPECT_EQ(rig.view->selected, at(testCase.to));
    }
    SnippetPickerRig rig;
    rig.open();
    EXPECT_TRUE(rig.view->hooks.onControlKey("n"));
    EXPECT_EQ(rig.view->highlightedName(), "Snippet 10");
    EXPECT_TRUE(rig.view->hooks.onControlKey("p"));
    EXPECT_EQ(rig.view->highlightedName(), "Snippet 09");
    // False leaves the key to the text field, where Control-A keeps its usual meaning.
    EXPECT_FALSE(rig.view->hooks.onControlKey("a"));
}

TEST(SnippetPickerController, SearchesOnEveryChangeAndSaysWhenNothingMatches) {
    SnippetPickerRig rig;
    rig.open();
    // Clears the highlight first, so that the one found after typing must come from the search and
    // not from the opening.
    rig.view->selected.reset();
    rig.view->type("snippet 03");
    EXPECT_EQ(rig.view->highlightedName(), "Snippet 03") << "the highlight returns to the first snippet";
    // These words occur in a body but in no name, so the row has to carry an excerpt to show why
    // it matched.
    rig.view->type("body 04");
    ASSERT_TRUE(rig.view->selected);
    const SnippetRow* row = rig.view->lines[static_cast<std::size_t>(*rig.view->selected)].asRow();
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->excerpt);
    EXPECT_EQ(SnippetLines::height(rig.view->lines[1]), 44) << "a row with an excerpt";

    rig.view->type("zzqx");
    // A search without a match leaves no lines, not even the settings line, and puts its message
    // in status instead.
    EXPECT_TRUE(rig.view->lines.empty());
    EXPECT_EQ(rig.view->status, "No matching snippets");
    EXPECT_EQ(rig.view->shown, SnippetPreview{}) << "the preview is cleared";
    // Return with nothing to pick is still handled: it beeps once and leaves the picker open.
    rig.key(FieldCommand::newline);
    EXPECT_EQ(rig.beeper->beeps, 1);
    EXPECT_TRUE(rig.picker.isOpen());
    EXPECT_TRUE(rig.placedAt720By400()) << "the size never changes";
}

TEST(SnippetPickerController, PicksBySelectionOrClickButNeverAHeading) {
    SnippetPickerRig rig;
    rig.open();
    rig.view->hooks.onClick(0);
    EXPECT_TRUE(rig.picks.empty());
    EXPECT_TRUE(rig.picker.isOpen());
    rig.view->hooks.onClick(4);
    EXPECT_EQ(rig.picks, Picks{Pick::snippet(library().library.snippets[0])});
    EXPECT_FALSE(rig.picker.isOpen());
    rig.view->hooks.onClick(5);
    EXPECT_EQ(rig.picks.size(), 1u) << "a click after the end is ignored";

    SnippetPickerRig returned;
    returned.open();
    // One step down from "Snippet 09" reaches "Snippet 10", the second recent line and index 10 in
    // the library.
    returned.key(FieldCommand::down);
    returned.key(FieldCommand::newline);
    EXPECT_EQ(returned.picks, Picks{Pick::snippet(library().library.snippets[10])});
    // The keyboard is handed back by queued work, so the queue has to run before the activation
    // can be seen.
    returned.scheduler->runUntilIdle();
    EXPECT_EQ(returned.activation->calls, std::vector<std::string>{"activate 42"})
        << "Mail gets the keyboard back";
}

TEST(SnippetPickerController, WithoutSnippetsOffersTheSettingsAndExplainsTheChord) {
    SnippetPickerRig rig;
    rig.open(empty());
    EXPECT_EQ(rig.lineTexts(), std::vector<std::string>{"Add snippets in Settings\u2026"});
    // The settings line can be highlighted and is so from the start, which is why Return works on
    // it at once.
    EXPECT_EQ(rig.view->selected, 0);
    EXPECT_EQ(rig.view->shown.name, "No snippets yet");
    EXPECT_EQ(TextRuns::plainText(rig.view->shown.text),
              "Snippets are pieces of text you write once in Settings \u25B8 Snippets and insert into any "
              "message with \u2318;.");
    // Typing doesn't filter the settings line away, unlike snippet rows.
    rig.view->type("anything");
    EXPECT_EQ(rig.lineTexts(), std::vector<std::string>{"Add snippets in Settings\u2026"});
    // Choosing the settings line calls onOpenSettings once and also ends the opening, answered
    // with nothing.
    rig.key(FieldCommand::newline);
    EXPECT_EQ(rig.settingsOpened, 1);
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
    // The queue is run first because an empty list of activations would prove nothing while a
    // hand-back could still be waiting.
    rig.scheduler->runUntilIdle();
    EXPECT_TRUE(rig.activation->calls.empty()) << "the Settings window keeps the keyboard";
    EXPECT_THAT(rig.view->panel->calls, ::testing::Contains("out without handing back"));
}

TEST(SnippetPickerController, TheChordClosesItAsTheOpeningsKeymapAndLayoutRead) {
    KeyOverrides otherChord;
    otherChord.chords = {
        {ChordAction::snippetPicker, KeyChord({Modifiers::command, Modifiers::option}, "j")}};
    // Captures otherChord by reference, so it must be called while that object is alive; the cases
    // below call it right away.
    const auto withChord = [&otherChord] {
        SnippetPickerController::Setup setup = library();
        setup.keymap = EffectiveKeymap(BaseKeymap::gmail, otherChord, ReplyKey::reply, SendKey::send, {});
        return setup;
    };
    // The fallback is built from a scan of the layout and the characters the keymap uses, so it
    // belongs to one opening's setup, as the keymap does.
    const auto withLayout = [](const LayoutScan& scan) {
        SnippetPickerController::Setup setup = library();
        setup.layout = LayoutFallback(scan, EffectiveKeymap::gmail().characters());
        return setup;
    };
    // The same key event can close the picker or not, depending on the setup: key 41 giving "ж"
    // closes it with the Russian scan and does nothing without one. Modifiers must match too, so
    // an extra Shift makes another chord unless the layout needs Shift to type the character.
    const struct {
        const char* name;
        SnippetPickerController::Setup setup;
        KeyEvent event;
        bool closes;
    } cases[] = {
        {"⌘; by its character", library(), commandKey(41, ";"), true},
        {"⌘⇧; is another chord", library(), commandKey(41, ";", KeyEventFlags::shift), false},
        {"⌘K", library(), commandKey(40, "k"), false},
        {"a changed chord", withChord(), commandKey(38, "j", KeyEventFlags::option), true},
        {"... and the old one no longer", withChord(), commandKey(41, ";"), false},
        {"⌘; on a Cyrillic layout through its ⌘ layer", withLayout(fixtures::russianScan()),
         commandKey(41, "\u0436"), true},
        {"⌘⇧, on German, where ; needs Shift", withLayout(fixtures::germanScan()),
         commandKey(43, ";", KeyEventFlags::shift), true},
        {"... but not without the layout", library(), commandKey(41, "\u0436"), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SnippetPickerRig rig;
        // The setup is copied out of the constant table, as open moves its own parameter on.
        rig.open(testCase.setup);
        // The hook's result says whether the key was taken. A key that doesn't close the picker
        // must leave picks with no entry at all, not with an empty one.
        EXPECT_EQ(rig.view->hooks.onCommandKey(testCase.event), testCase.closes);
        EXPECT_EQ(rig.picker.isOpen(), !testCase.closes);
        EXPECT_EQ(rig.picks, testCase.closes ? Picks{std::nullopt} : Picks{});
    }
    SnippetPickerRig german;
    german.open(withLayout(fixtures::germanScan()));
    EXPECT_EQ(german.view->chord, "⌘⇧,") << "the footer names the chord as it is pressed there";
}

TEST(SnippetPickerController, ASecondOpeningIsAnsweredWithNothingAndLateKeysAreIgnored) {
    SnippetPickerRig rig;
    rig.open();
    rig.view->type("snippet 05");
    // The second opening brings an empty library, so any trace of it would replace the typed text
    // or the highlighted "Snippet 05". Its own completion is answered at once with nothing.
    rig.open(empty());
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
    EXPECT_EQ(rig.view->text, "snippet 05");
    EXPECT_EQ(rig.view->highlightedName(), "Snippet 05");

    // Escape now answers the first opening, which adds the second empty entry.
    rig.key(FieldCommand::cancel);
    EXPECT_EQ(rig.picks, (Picks{std::nullopt, std::nullopt}));
    // The fake view still holds its hooks after closing, so late events can be fired. Neither they
    // nor a dismiss may show anything again or answer a second time.
    const int shows = rig.view->shows;
    rig.view->type("snippet 06");
    rig.view->hooks.onClick(1);
    rig.picker.dismiss();
    EXPECT_EQ(rig.view->shows, shows);
    EXPECT_EQ(rig.picks.size(), 2u);
}

TEST(SnippetPreview, ShowsTheNameTheSubjectNoteAndTheMarkersInTheAccent) {
    const SnippetPreview withSubject = SnippetPreview::of(snippet("a", "Thanks", "Hi", "Re: thanks"));
    EXPECT_EQ(withSubject.name, "Thanks");
    EXPECT_EQ(withSubject.note, "Subject when the message has none: Re: thanks");
    // Without a subject the note tells how the snippet is inserted instead.
    EXPECT_EQ(SnippetPreview::of(snippet("a", "Thanks")).note,
              "Inserts at the cursor \u00B7 replaces a selection");
    EXPECT_EQ(SnippetPreview::explanation(std::nullopt), SnippetPreview{});

    using Tone = TextRun::Tone;
    // Reduces the runs to text and tone, which are what the cases compare.
    const auto runs = [](const std::vector<TextRun>& given) {
        std::vector<std::pair<std::string, Tone>> pairs;
        for (const TextRun& run : given) {
            pairs.emplace_back(run.text, run.tone);
        }
        return pairs;
    };
    using Runs = std::vector<std::pair<std::string, Tone>>;
    // Known markers become accent runs of their own, and {cursor} is drawn as a thin bar at each
    // place it occurs. A marker in other letter case, an unknown one and one without its closing
    // brace stay plain text, joined in a single run with what surrounds them. An empty body gives
    // no runs, not one empty run.
    static const struct {
        const char* body;
        Runs expected;
    } cases[] = {
        {"Plain", {{"Plain", Tone::primary}}},
        {"Hi {first_name},{cursor}\nBye {cursor}",
         {{"Hi ", Tone::primary},
          {"{first_name}", Tone::accent},
          {",", Tone::primary},
          {"\u258F", Tone::accent},
          {"\nBye ", Tone::primary},
          {"\u258F", Tone::accent}}},
        {"{date}", {{"{date}", Tone::accent}}},
        {"{Cursor} {unknown} {my_name", {{"{Cursor} {unknown} {my_name", Tone::primary}}},
        {"", {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(runs(TextRuns::snippetBody(testCase.body)), testCase.expected) << testCase.body;
    }
}

} // namespace
} // namespace kestrova
