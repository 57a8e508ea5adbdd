/*
 * Works the snippets pane with mouse and keys and checks its rows, editor, problem messages and
 * iCloud note. Most tests use a rig where the pane reports edits through callbacks to a real
 * store, and changes of the model queue a redraw, so a test has to settle before it reads the
 * pane. The last three put the pane in the Settings window instead, to cover its wiring there: the
 * picker's chord, the store that receives the body, and the notice after a refused rename.
 */
#include "ui/settings/SnippetsPane.hpp"

#include "app/settings/EngineSnippetStore.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/keys/Keymap.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/core/keys/LayoutFixtures.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/settings/SettingsWindowRig.hpp"

#include <QCoreApplication>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Answers from the two fields a test sets and announces nothing itself, so the model must be
// refreshed after either is changed.
class StillSync final : public SnippetsPaneSync {
public:
    std::set<std::string> snippetIDsInCloud() const override { return {}; }
    // Needs both the switch and a Synced status; a test that sets just one of them still gets
    // false.
    bool isSyncingNow() const override {
        return on && std::holds_alternative<SyncStatus::Synced>(syncStatus.value);
    }
    bool isAvailable() const override { return true; }
    bool isOn() const override { return on; }
    SyncStatus status() const override { return syncStatus; }
    std::size_t snippetKeyCap() const override { return 1000; }

    bool on = false;
    SyncStatus syncStatus{SyncStatus::Off{}};
};

class CountingPaneBeeper final : public Beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

/// The pane over its model, the real snippet store on in-memory defaults and a sync service that
/// stays as set; redrawn after each change of the model, as the Settings window does.
struct SnippetsRig {
    SnippetsRig() {
        // The redraw is queued, not run inside the model's notification, so the model has finished
        // its change by then. With the pane as context, a queued redraw is dropped if the pane is
        // destroyed first.
        model->setObserver([this](auto) { QTimer::singleShot(0, &pane, [this] { pane.refresh(); }); });
        pane.resize(720, 480);
        uitest::showWindow(pane);
    }

    // Renames before giving the body, since a snippet gets its row only when its body has text.
    // Settling at the end leaves the pane drawn with the new snippet.
    std::string add(const std::string& name, const std::string& body) {
        const std::string id = store->add().id;
        (void)store->rename(id, name);
        (void)store->setBody(id, body);
        settle();
        return id;
    }
    // Runs the queued redraws. Without it, a test reads the pane as it was before the change.
    void settle() { QCoreApplication::processEvents(); }
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const SnippetsPaneContent::Row& row : pane.rows().rows()) {
            names.push_back(row.name);
        }
        return names;
    }
    /// The colours of the symbols beside the problems, in their order.
    std::vector<NamedColor> problemSymbolColors() {
        std::vector<NamedColor> colors;
        for (const QLabel* label : pane.findChildren<QLabel*>()) {
            // Labels without a picture are text, and a picture in the secondary colour does not
            // belong to a problem. What is left is one symbol for each problem.
            if (!label->pixmap().isNull() && namedColor(*label) != NamedColor::secondary) {
                colors.push_back(namedColor(*label));
            }
        }
        return colors;
    }
    // The name in the first selected row, or nothing. The selection may exist in the model and
    // still have no row to highlight, as with a new or filtered snippet.
    std::optional<std::string> highlighted() {
        const QModelIndexList selected = pane.list().selectionModel()->selectedIndexes();
        if (selected.isEmpty()) {
            return std::nullopt;
        }
        return selected.front().data(Qt::DisplayRole).toString().toStdString();
    }

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<SnippetStore> store =
        SnippetStore::make(std::make_shared<platform::InMemoryUserDefaults>(), scheduler,
                           scheduler->mainQueue(), [this] { return "ID" + std::to_string(++ids); });
    int ids = 0;
    StillSync sync;
    // Built on the store and the sync service declared above it, so those members must stay before
    // it.
    std::shared_ptr<SnippetsPaneModel> model =
        SnippetsPaneModel::make(*store, sync, icu::Locale::getUS(), {});
    std::shared_ptr<CountingPaneBeeper> beeper = std::make_shared<CountingPaneBeeper>();
    int syncSettingShown = 0;
    // Declared last, as it is built from the model and the beeper; being destroyed first, it never
    // outlives what its callbacks use.
    SnippetsPane pane{
        {*model,
         [this](const std::string& id, const std::string& subject) { (void)store->setSubject(id, subject); },
         [this](const std::string& id, const std::string& body) { (void)store->setBody(id, body); }, beeper,
         icu::Locale::getUS(), [] { return std::string("⌘;"); }, [this] { ++syncSettingShown; }}};
};

TEST(SnippetsPane, WithoutSnippetsItExplainsThemAndANewSnippetIsEditedBeforeItHasARow) {
    SnippetsRig rig;
    EXPECT_TRUE(rig.pane.showsEmptyState());
    EXPECT_EQ(
        rig.pane.emptyText().text().toStdString(),
        "A snippet is text you write once and insert while you write a message. In a message window, press "
        "⌘; and pick one.");
    uitest::saveScreenshot(rig.pane, "empty");

    QTest::mouseClick(&rig.pane.emptyAddButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(rig.pane.showsEmptyState());
    ASSERT_TRUE(rig.pane.showsEditor());
    EXPECT_EQ(rig.pane.nameField().text(), "New Snippet");
    // The new snippet is already selected and in the editor, but an empty body cannot be inserted,
    // so the list leaves it out and nothing is highlighted.
    EXPECT_TRUE(rig.rowNames().empty()) << "no row until the body has text";
    EXPECT_EQ(rig.highlighted(), std::nullopt);
    EXPECT_THAT(rig.pane.problemMessages(), ElementsAre("Write the text to insert."));
    EXPECT_THAT(rig.problemSymbolColors(), ElementsAre(NamedColor::red));

    rig.pane.bodyEditor().setFocus();
    // The first typed character gives the body text, which brings the row and its highlight and
    // clears the problem.
    QTest::keyClicks(&rig.pane.bodyEditor(), "Thanks!");
    rig.settle();
    EXPECT_THAT(rig.rowNames(), ElementsAre("New Snippet"));
    EXPECT_EQ(rig.highlighted(), "New Snippet");
    EXPECT_TRUE(rig.pane.problemMessages().empty());
}

TEST(SnippetsPane, ShowsHostileTextLiterallyAndListsProblemsRefusedNameFirst) {
    SnippetsRig rig;
    // Tags and an entity in the name and the body: if a label took them as rich text, the name
    // read back or the picture saved below would differ. The second {cursor} is there to raise a
    // warning.
    rig.add("<b>Bold</b> &amp; <img src=x>", "Hi {cursor}, <i>see</i> {cursor}");
    rig.add("Thanks", "Thank you!\n{first_name}");
    // Selecting the first row is part of showing the pane, so the rig, which has no Settings
    // window, has to call this itself.
    rig.pane.paneShown();
    rig.settle();
    EXPECT_THAT(rig.rowNames(), ElementsAre("<b>Bold</b> &amp; <img src=x>", "Thanks"));
    EXPECT_EQ(rig.highlighted(), "<b>Bold</b> &amp; <img src=x>") << "the first row is selected on show";
    EXPECT_EQ(rig.pane.nameField().text().toStdString(), "<b>Bold</b> &amp; <img src=x>");
    EXPECT_THAT(rig.pane.problemMessages(), ElementsAre("Only the first {cursor} is used."));
    EXPECT_THAT(rig.problemSymbolColors(), ElementsAre(NamedColor::orange));
    uitest::saveScreenshot(rig.pane, "snippets");

    rig.pane.nameField().setFocus();
    rig.pane.nameField().selectAll();
    // Each key renames the snippet. "t" to "thank" are free and are stored; "thanks" equals the
    // other snippet's "Thanks" but for its case and is refused, so the store keeps "thank" while
    // the field shows what was typed.
    QTest::keyClicks(&rig.pane.nameField(), "thanks");
    rig.settle();
    // The refused name comes before the warning about the body, so the order of the messages is
    // part of the check.
    EXPECT_THAT(rig.pane.problemMessages(),
                ElementsAre("Another snippet has this name.", "Only the first {cursor} is used."));
    EXPECT_EQ(rig.pane.nameField().text(), "thanks");
    EXPECT_EQ(rig.store->library().snippets[0].name, "thank") << "stored while valid, kept when refused";
}

TEST(SnippetsPane, DeletingSelectsTheNeighbourAndMinusNeedsASelection) {
    SnippetsRig rig;
    rig.add("Alpha", "a");
    const std::string beta = rig.add("Beta", "b");
    rig.add("Gamma", "c");
    rig.model->setSelected(beta);
    rig.settle();
    EXPECT_TRUE(rig.pane.deleteButton().isEnabled());

    // Beta stands in the middle, so the selection moves to Gamma, the row after it. Gamma is then
    // the last row, so deleting it moves the selection back to Alpha.
    QTest::mouseClick(&rig.pane.deleteButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_THAT(rig.rowNames(), ElementsAre("Alpha", "Gamma"));
    EXPECT_EQ(rig.highlighted(), "Gamma");

    rig.pane.list().setFocus();
    // Backspace in the list must do the same as the minus button, and it needs the list to have
    // the focus.
    QTest::keyClick(&rig.pane.list(), Qt::Key_Backspace);
    rig.settle();
    EXPECT_THAT(rig.rowNames(), ElementsAre("Alpha"));
    EXPECT_EQ(rig.highlighted(), "Alpha");

    rig.model->setSelected(std::nullopt);
    rig.settle();
    EXPECT_FALSE(rig.pane.deleteButton().isEnabled());
    EXPECT_FALSE(rig.pane.showsEditor()) << "Select a snippet";
}

TEST(SnippetsPane, TheICloudNoteOffersTheSyncSettingOnlyWhileSyncIsOff) {
    SnippetsRig rig;
    rig.add("Alpha", "a");
    EXPECT_TRUE(rig.pane.noteLine().isVisibleTo(&rig.pane));
    EXPECT_EQ(rig.pane.noteLine().text(), "Snippets stay on this Mac.");
    ASSERT_TRUE(rig.pane.syncLink().isVisibleTo(&rig.pane));
    EXPECT_EQ(rig.pane.syncLink().text(), "Turn On iCloud Sync…");
    QTest::mouseClick(&rig.pane.syncLink(), Qt::LeftButton);
    EXPECT_EQ(rig.syncSettingShown, 1);

    rig.sync.on = true;
    // Both fields are set, because the note goes away only when sync is on and its status says
    // Synced.
    rig.sync.syncStatus = SyncStatus{SyncStatus::Synced{}};
    rig.model->refresh();
    rig.settle();
    EXPECT_FALSE(rig.pane.noteLine().isVisibleTo(&rig.pane));
}

TEST(SnippetsPane, SearchingFiltersTheRowsAndKeepsAHiddenSelectionInTheEditor) {
    SnippetsRig rig;
    const std::string alpha = rig.add("Alpha", "first text");
    rig.add("Beta", "second text");
    rig.model->setSelected(alpha);
    rig.settle();
    rig.pane.searchField().setFocus();
    // "bet" is found in Beta's name and nowhere in Alpha's name or text.
    QTest::keyClicks(&rig.pane.searchField(), "bet");
    rig.settle();
    EXPECT_THAT(rig.rowNames(), ElementsAre("Beta"));
    EXPECT_EQ(rig.highlighted(), std::nullopt);
    // The filter takes away the row, not the selection: what is being edited stays put while the
    // search changes.
    EXPECT_EQ(rig.pane.nameField().text(), "Alpha");
}

TEST(SnippetsPane, NamesThePickersChordAsTheLayoutPressesIt) {
    SettingsWindowRig rig({.makers = SettingsWindowRig::programPanes});
    // Set before the pane is first shown, so its first text is already written for this layout.
    rig.settings.reads->layout = LayoutFallback(fixtures::germanScan(), Keymap::characters());
    SnippetsPane* pane = &rig.show<SnippetsPane>(SettingsPaneID::snippets);
    ASSERT_TRUE(pane->showsEmptyState());
    // As the help and the picker say it: ⌘; on German is pressed with Shift.
    EXPECT_THAT(pane->emptyText().text().toStdString(), ::testing::HasSubstr("press ⌘⇧, and pick one."));
}

TEST(SnippetsPane, InTheSettingsWindowNamesThePickersChordAndWritesTheBodyToTheModelsStore) {
    SettingsWindowRig rig({.makers = SettingsWindowRig::programPanes});
    SnippetsPane* pane = &rig.show<SnippetsPane>(SettingsPaneID::snippets);
    EXPECT_TRUE(pane->showsEmptyState());
    EXPECT_THAT(pane->emptyText().text().toStdString(), ::testing::HasSubstr("press ⌘; and pick one."));

    Snippet thanks;
    thanks.id = "thanks";
    thanks.name = "Thanks";
    thanks.body = "Thank you";
    // Put straight into the fake store, past the model, so the model has to be refreshed before
    // the snippet can be selected.
    rig.settings.snippets->held.library.snippets = {thanks};
    rig.models().snippets->refresh();
    rig.models().snippets->setSelected("thanks");
    rig.settle();
    ASSERT_TRUE(pane->showsEditor());
    pane->bodyEditor().setFocus();
    // Moves to the end, so that the "!" follows "Thank you" and does not land in front of it.
    pane->bodyEditor().moveCursor(QTextCursor::End);
    QTest::keyClicks(&pane->bodyEditor(), "!");
    // The fake store journals its calls. The entry proves that the edit reached the store of the
    // window's models with the right id and the whole new body.
    EXPECT_THAT(rig.settings.journal.take(), Contains("snippets.setBody thanks Thank you!"));
}

TEST(SnippetsPane, AfterEachRefusedRenameTheNameFieldShowsTheStoredName) {
    // Replaces the window's fake snippet store with a real one, so that a refused write takes the
    // real path. The library goes into the defaults before the store is made, which is how the
    // store comes to hold S1.
    const auto realStore = [](fixtures::SettingsModelRig& models) -> std::shared_ptr<AppSnippetStore> {
        Snippet thanks;
        thanks.id = "S1";
        thanks.name = "Thanks";
        thanks.body = "Thank you!";
        models.defaults->setValue("KestrovaSnippets", SnippetLibrary{{thanks}}.propertyList());
        // The clock pointer shares an empty owner: it points at the rig's scheduler without
        // keeping it alive, so the scheduler has to outlive the store.
        return std::make_shared<EngineSnippetStore>(SnippetStore::make(
            models.storage, std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &models.scheduler),
            models.scheduler.mainQueue(), [] { return "new"; }));
    };
    SettingsWindowRig rig({.makers = SettingsWindowRig::programPanes, .snippets = realStore});
    SnippetsPane& pane = rig.show<SnippetsPane>(SettingsPaneID::snippets);
    rig.models().snippets->setSelected("S1");
    rig.settle();
    ASSERT_EQ(pane.nameField().text(), "Thanks");
    // Turned on only after the snippet was loaded and selected, so the renames below are the first
    // writes to be refused.
    rig.settings.storage->refusing = true;

    pane.nameField().setFocus();
    // Moves the caret to the end and, with false, selects nothing, so each key adds to the name
    // instead of replacing it.
    pane.nameField().end(false);
    // Settling after each key lets the field return to "Thanks" before the next one, so "y" is a
    // second rename from the stored name and not a continuation of the first.
    for (const char* typed : {"x", "y"}) {
        QTest::keyClicks(&pane.nameField(), typed);
        rig.settle();
        EXPECT_EQ(pane.nameField().text(), "Thanks") << typed;
    }
    uitest::saveScreenshot(rig.window(), "refused-rename");
    // One notice for each refused key.
    EXPECT_EQ(rig.settings.alerts->notices.size(), 2U);
    EXPECT_EQ(rig.models().snippets->library().find("S1")->name, "Thanks");
}

} // namespace
} // namespace kestrova::ui
