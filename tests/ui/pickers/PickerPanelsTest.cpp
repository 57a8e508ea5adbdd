/*
 * Runs the four Qt picker panels behind one PickerHub and checks them from opening to the final
 * pick. PanelsRig gives the hub a factory for each panel and keeps the views, and the fixed clock,
 * where tests can reach them. A test presents a kind of picker, offers its content where needed,
 * and works the field or list; results gather in `picks`. The first test takes the kinds through
 * the same steps, and the others look closely at the snippet and snooze panels. Several sample
 * texts contain markup, which has to appear as plain characters.
 */
#include "app/pickers/PickerHub.hpp"
#include "core/snooze/SnoozeMenu.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "support/app/FakePickerViews.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/pickers/MailboxPickerPanel.hpp"
#include "ui/pickers/PalettePickerPanel.hpp"
#include "ui/pickers/SnippetPickerPanel.hpp"
#include "ui/pickers/SnoozePickerPanel.hpp"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kestrova::ui {
namespace {

using Picks = std::vector<std::optional<Pick>>;

const MailboxEntry inboxEntry({"Inbox"}, {0});

// Creation time and stamp are left at zero and empty, so two snippets made here differ just by the
// texts passed in.
Snippet snippet(std::string id, std::string name, std::string body, std::string subject = "") {
    return Snippet{.id = std::move(id),
                   .name = std::move(name),
                   .subject = std::move(subject),
                   .body = std::move(body),
                   .created = 0,
                   .stamp = {}};
}

// Has the cursor mark twice, so that the preview is tested with more than one.
const Snippet thanks =
    snippet("thanks", "Thanks", "Hi {first_name},\n\nThank you!{cursor}\n\n{my_name}{cursor}");
// Each of its texts contains markup that would change the look of a label or text view that read
// it as rich text.
const Snippet hostile = snippet("hostile", "<img src=x>", "<b>bold</b> & {date}", "<i>Re</i>");

/// The hub with the four Qt panels, over a Mail window in the middle of the offscreen screen.
struct PanelsRig : fixtures::PickerWorld {
    // These four stay null until the hub calls the matching factory, so a view can be used only
    // after its kind has been presented.
    std::shared_ptr<MailboxPickerPanel> mailboxView;
    std::shared_ptr<SnoozePickerPanel> snoozeView;
    std::shared_ptr<PalettePickerPanel> paletteView;
    std::shared_ptr<SnippetPickerPanel> snippetView;
    // A fixed moment, so phrases such as "tom" mean the same time on each run, and a test can
    // rebuild the menu with this clock and get equal dates.
    SnoozeClock clock = testing::newYorkAt(2026, 1, 14, 10, 15, 20);
    // Each factory returns the value of its assignment, which both stores the view here and hands
    // it to the picker. The lambdas capture `this`, so the rig must stay in place while the hub
    // lives.
    std::shared_ptr<PickerHub> hub = PickerHub::make({
        .mailbox = {session(), beeper,
                    [this] { return mailboxView = std::make_shared<MailboxPickerPanel>(); }},
        .snooze = {session(), beeper, [this] { return clock; },
                   [this] { return snoozeView = std::make_shared<SnoozePickerPanel>(); }},
        .palette = {session(), std::make_shared<platform::InMemoryUserDefaults>(), beeper,
                    [this] { return paletteView = std::make_shared<PalettePickerPanel>(); }},
        .snippets = {session(), beeper, icu::Locale("en_US"),
                     [this] { return snippetView = std::make_shared<SnippetPickerPanel>(); }},
    });

    PanelsRig() {
        screens->all = {fixtures::screenAt(0, 0, 1000, 700)};
        // The library has two snippets and one of them is listed as recent, which is what gives
        // the snippet panel its two sections.
        hub->setSnippetSetup([] {
            return Pickers::SnippetSetup{
                SnippetLibrary{{thanks, hostile}}, {"thanks"}, EffectiveKeymap::gmail(), std::nullopt};
        });
    }
    void present(const PickerKind& kind) {
        hub->present(kind, mailPid, platform::AXRect{{50, 50}, {900, 600}}, completion());
    }
    /// The panel and field of the picker of `kind`, once made.
    KeyPanel& panel(const PickerKind& kind) const {
        // as() gives something false for any other kind, so the tests run down the kinds and
        // whatever is left at the end is the snippet picker. The view it picks must already exist,
        // as it is dereferenced without a check.
        if (kind.as<PickerKind::Mailbox>()) {
            return mailboxView->panel();
        }
        if (kind.as<PickerKind::Snooze>()) {
            return snoozeView->panel();
        }
        return kind.as<PickerKind::Palette>() ? paletteView->panel() : snippetView->panel();
    }
    FieldLineEdit& field(const PickerKind& kind) const {
        if (kind.as<PickerKind::Mailbox>()) {
            return mailboxView->field();
        }
        if (kind.as<PickerKind::Snooze>()) {
            return snoozeView->field();
        }
        return kind.as<PickerKind::Palette>() ? paletteView->field() : snippetView->field();
    }
    QPoint centreOf(const PickerListView& list, int line) const {
        return list.visualRect(list.model()->index(line, 0)).center();
    }
};

TEST(PickerPanels, EachPickerThroughTheHubEndsOnceWithWhatWasTypedAndReturned) {
    // The expected pick is a function because the snooze case depends on the clock of the rig,
    // which is built later, inside the loop.
    const struct {
        const char* name;
        PickerKind kind;
        PickerContent content;
        const char* typed;
        std::function<Pick(const PanelsRig&)> expected;
    } cases[] = {
        {"mailbox", PickerKind::mailbox(MailboxPickerMode::moveTo), PickerContent::mailboxes({inboxEntry}),
         "inb", [](const PanelsRig&) { return Pick::mailbox(inboxEntry, MailboxPickerMode::moveTo); }},
        {"snooze", PickerKind::snooze(), PickerContent::snooze(), "tom",
         [](const PanelsRig& rig) {
             // Worked out from the same text and clock that the panel gets. Return on an untouched
             // list takes the highlighted row, which is the first.
             return Pick::snooze(SnoozeMenu("tom", rig.clock).rows().front().date, rig.clock.calendar());
         }},
        {"palette", PickerKind::palette(), PickerContent::palette({inboxEntry}, {inboxEntry}), "archive",
         [](const PanelsRig&) { return Pick::command(Command::archive); }},
        {"snippets", PickerKind::snippets(), PickerContent::snippets(), "than",
         [](const PanelsRig&) { return Pick::snippet(thanks); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new rig for each case, so picks and open panels do not carry over.
        PanelsRig rig;
        rig.present(testCase.kind);
        // Offered after the picker is up, as content that loads would be. The snooze and snippet
        // contents carry no data: theirs come from the clock and the setup function.
        rig.hub->offer(testCase.content);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.panel(testCase.kind)));
        QTest::keyClicks(&rig.field(testCase.kind), testCase.typed);
        uitest::saveScreenshot(rig.panel(testCase.kind), std::string("Hub-") + testCase.name);
        QTest::keyClick(&rig.field(testCase.kind), Qt::Key_Return);
        // Goes to a panel that has already finished. The comparison below would find a second
        // entry if it picked again.
        QTest::keyClick(&rig.field(testCase.kind), Qt::Key_Return);
        EXPECT_EQ(rig.picks, Picks{testCase.expected(rig)});
        EXPECT_FALSE(rig.hub->isPresented());
        EXPECT_FALSE(rig.panel(testCase.kind).isVisible());
    }
}

TEST(PickerPanels, TheSnippetPanelReadsAsWrittenAndPreviewsPlainText) {
    PanelsRig rig;
    rig.present(PickerKind::snippets());
    SnippetPickerPanel& view = *rig.snippetView;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.panel()));
    EXPECT_EQ(view.panel().size(), QSize(720, 400));
    EXPECT_EQ(view.field().placeholderText(), "Search snippets\u2026");
    EXPECT_EQ(view.field().accessibleName(), "Snippet Picker search");
    EXPECT_EQ(view.list().accessibleName(), "Snippets");
    EXPECT_EQ(view.previewText().accessibleName(), "Snippet text");
    EXPECT_EQ(view.footer().text(), "\u2191\u2193 navigate    \u21B5 insert    esc close");
    EXPECT_EQ(view.footerRight().text(), "\u2318; in compose windows");
    const QAbstractItemModel& lines = *view.list().model();
    // The lines are 0 "Recent", 1 Thanks, 2 "Snippets" and 3 the snippet with markup. The clicks
    // further down rely on these positions.
    EXPECT_EQ(lines.index(0, 0).data().toString(), "Recent");
    EXPECT_EQ(lines.index(2, 0).data().toString(), "Snippets");
    EXPECT_EQ(lines.index(3, 0).data().toString(), "<img src=x>");
    EXPECT_EQ(lines.index(2, 0).flags() & Qt::ItemIsSelectable, 0) << "headings are never selected";

    // Thanks, the recent one, is highlighted: two cursors show as two bars.
    EXPECT_EQ(view.previewName().text(), "Thanks");
    EXPECT_EQ(view.previewNote().text(), "Inserts at the cursor \u00B7 replaces a selection");
    // The two cursor marks become bars, while {first_name} and {my_name} stay as written: the
    // preview does not fill them in.
    EXPECT_EQ(view.previewText().toPlainText(), "Hi {first_name},\n\nThank you!\u258F\n\n{my_name}\u258F");
    EXPECT_EQ(view.previewText().toPlainText().count(u'\u258F'), 2);
    uitest::saveScreenshot(view.panel(), "SnippetPanel");

    QTest::keyClick(&view.field(), Qt::Key_Down);
    // A QLabel left on its default setting guesses the format and could show the name as an image
    // tag, so both labels have to be set to plain text.
    for (const QLabel* label : {&view.previewName(), &view.previewNote()}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(view.previewName().text(), "<img src=x>");
    // The note depends on the snippet: with a subject it tells when that is used, and without one
    // it explains where the text goes.
    EXPECT_EQ(view.previewNote().text(), "Subject when the message has none: <i>Re</i>");
    EXPECT_EQ(view.previewText().toPlainText(), "<b>bold</b> & {date}");
    uitest::saveScreenshot(view.panel(), "SnippetPanelHostile");

    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, rig.centreOf(view.list(), 2));
    EXPECT_TRUE(rig.picks.empty()) << "a heading is never picked";
    // The click on the heading also leaves the highlight where the Down key had put it.
    EXPECT_EQ(view.selectedLine(), 3);
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, rig.centreOf(view.list(), 1));
    EXPECT_EQ(rig.picks, Picks{Pick::snippet(thanks)}) << "one click picks";
}

TEST(PickerPanels, TheSnippetPanelSaysWhenThereIsNothingToInsert) {
    PanelsRig rig;
    rig.present(PickerKind::snippets());
    SnippetPickerPanel& view = *rig.snippetView;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.panel()));
    QTest::keyClicks(&view.field(), "zzqx");
    EXPECT_TRUE(view.status().isVisible());
    EXPECT_EQ(view.status().text(), "No matching snippets");
    // With nothing highlighted, the preview must not keep showing the last snippet.
    EXPECT_EQ(view.previewName().text(), "");
    uitest::saveScreenshot(view.panel(), "SnippetPanelNoMatch");
    // Closes the picker, so that the next presentation starts afresh with the setup replaced
    // below.
    QTest::keyClick(&view.field(), Qt::Key_Escape);

    rig.hub->setSnippetSetup([] {
        return Pickers::SnippetSetup{{}, {}, EffectiveKeymap::gmail(), std::nullopt};
    });
    // `view` still refers to the panel from the first presentation, so the checks below depend on
    // the hub showing that same panel again.
    rig.present(PickerKind::snippets());
    // An empty library is not the same as a search without matches: a line pointing to Settings
    // takes the list's place, and the preview explains what snippets are.
    EXPECT_EQ(view.list().model()->index(0, 0).data().toString(), "Add snippets in Settings\u2026");
    EXPECT_EQ(view.previewName().text(), "No snippets yet");
    EXPECT_EQ(view.previewText().toPlainText(),
              "Snippets are pieces of text you write once in Settings \u25B8 Snippets and insert into any "
              "message with \u2318;.");
    uitest::saveScreenshot(view.panel(), "SnippetPanelEmpty");
}

TEST(PickerPanels, TheSnoozePanelReadsAsWrittenAndPicksOnAClick) {
    PanelsRig rig;
    rig.present(PickerKind::snooze());
    rig.hub->offer(PickerContent::snooze());
    SnoozePickerPanel& view = *rig.snoozeView;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.panel()));
    EXPECT_EQ(view.title().text(), "Snooze until\u2026");
    EXPECT_EQ(view.field().placeholderText(), "tomorrow 9am, jan 20 6pm, 2h\u2026");
    EXPECT_EQ(view.panel().width(), 460);
    EXPECT_GE(view.rowHeight(), 30);
    const int rows = view.list().model()->rowCount();
    // The height is compared through the picker's own formula, fed with the row count, row height
    // and inset the view really has, so the test does not depend on the font's size.
    EXPECT_EQ(view.panel().height(),
              static_cast<int>(SnoozePicker::panelHeight(static_cast<std::size_t>(rows), view.rowHeight(),
                                                         view.listInset())));
    uitest::saveScreenshot(view.panel(), "SnoozePanel");

    QTest::keyClicks(&view.field(), "xyzzy");
    // Text that cannot be read as a time still gives one row. It is there to be seen, and clicking
    // it neither picks nor closes.
    ASSERT_EQ(view.list().model()->rowCount(), 1);
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, rig.centreOf(view.list(), 0));
    EXPECT_TRUE(rig.picks.empty()) << "the unreadable row is never chosen";
    uitest::saveScreenshot(view.panel(), "SnoozePanelUnreadable");

    // The field still holds the unreadable text; typing on would only make it longer.
    view.field().clear();
    QTest::keyClicks(&view.field(), "t");
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, rig.centreOf(view.list(), 1));
    ASSERT_EQ(rig.picks.size(), 1u);
    EXPECT_EQ(rig.picks[0], Pick::snooze(SnoozeMenu("t", rig.clock).rows()[1].date, rig.clock.calendar()));
}

} // namespace
} // namespace kestrova::ui
