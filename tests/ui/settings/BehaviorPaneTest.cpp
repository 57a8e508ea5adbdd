/*
 * Drives the Behavior pane through simulated clicks and keys and checks both the widgets and the
 * settings that end up stored. BehaviorRig joins the pane to real models over fakes: a model
 * change only marks a redraw, and settle carries it out. Requests to Mail wait in the fake until a
 * test answers them, so the state while loading can be checked too. After an answer or an emitted
 * signal, settle has to run before the widgets are read.
 */
#include "ui/settings/BehaviorPane.hpp"

#include "support/app/QuickFileFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/settings/ArchiveMailboxSection.hpp"
#include "ui/settings/FlagPicker.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/MailboxChooser.hpp"
#include "ui/settings/SwitchButton.hpp"

#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using fixtures::entry;
using fixtures::FakeMailReads;

/// The Behavior pane over the model rig, on a system of the given major version, redrawn after
/// each change of a model.
struct BehaviorRig {
    explicit BehaviorRig(int major = 26) : major(major) {
        SettingsPaneModels& models = settings.make();
        // The version is read through this on each call, so the rig must stay at the address where
        // it was built.
        pane = std::make_unique<BehaviorPane>(*models.settings, *models.system, *models.archiveMailbox,
                                              [this] { return this->major; });
        pane->resize(620, 1100);
        // Redrawing is put off to settle, so several changes in one step lead to a single refresh.
        models.observe([this] { redrawPending = true; });
        uitest::showWindow(*pane);
    }

    SettingsPaneModels& models() { return *settings.models; }
    void settle() {
        QCoreApplication::processEvents();
        // The flag is cleared before the refresh, so a change made while refreshing stays marked
        // for the next settle.
        if (std::exchange(redrawPending, false)) {
            pane->refresh();
        }
        // Widgets a redraw added show once their events run.
        QCoreApplication::processEvents();
    }
    void click(QAbstractButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton);
        settle();
    }
    ArchiveMailboxSection& archive() { return pane->archiveMailbox(); }
    // Needs an open chooser. The click goes to the viewport because visualRect gives coordinates
    // within it, not within the list widget.
    void clickRow(int row) {
        QListView& list = archive().chooser()->list();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(row, 0)).center());
        settle();
    }

    int major;
    fixtures::SettingsModelRig settings;
    // Declared after settings and so destroyed before it, since the pane was built on references
    // to its models.
    std::unique_ptr<BehaviorPane> pane;
    bool redrawPending = false;
};

TEST(BehaviorPane, ShowsTheSnoozeSectionOnlyFromMacOS27On) {
    const std::vector<std::string> six{"After a Command",     "Replying",    "Reply Later",
                                       "Unsubscribe & Block", "Prefix Keys", "Go to Archive"};
    std::vector<std::string> seven = six;
    seven.emplace_back("Snooze");
    for (const int major : {26, 27}) {
        BehaviorRig rig(major);
        EXPECT_EQ(rig.pane->page().shownSections(), major == 26 ? six : seven) << major;
        uitest::saveScreenshot(*rig.pane, major == 26 ? "Behavior26" : "Behavior27");
    }
}

TEST(BehaviorPane, FlagChoicesTakeMailsNamesAndEveryControlStoresAtOnce) {
    BehaviorRig rig;
    FlagPicker& flag = rig.pane->flag();
    ASSERT_EQ(flag.count(), 7);
    EXPECT_EQ(flag.itemText(1), "Orange");
    EXPECT_EQ(flag.currentIndex(), 1) << "orange is the default";

    rig.settings.reads->flagNames = std::map<FlagColor, std::string>{{FlagColor::orange, "<b>Work</b>"}};
    // Showing the pane is what asks Mail for the flag names; the next line answers that waiting
    // request.
    rig.pane->paneShown();
    FakeMailReads::answer(rig.settings.reads->pendingFlags, rig.settings.reads->flagNames);
    rig.settle();
    // The name from Mail comes first with the color in parentheses, and its markup stays literal.
    EXPECT_EQ(flag.itemText(1), "<b>Work</b> (Orange)");

    // The signal is emitted without moving the picker, so the index 4 checked below has to come
    // from the code that handled it.
    emit flag.activated(4);
    rig.click(rig.pane->archives());
    rig.click(rig.pane->inboxZero());
    emit rig.pane->replyKey().activated(1);
    rig.settle();
    const KestrovaSettings& stored = rig.settings.store->current();
    EXPECT_EQ(stored.replyLaterFlag, FlagColor::blue);
    // Compared with the opposite of the default, so the check holds whichever way the default is
    // set.
    EXPECT_EQ(stored.replyLaterArchives, !KestrovaSettings().replyLaterArchives);
    EXPECT_EQ(stored.inboxZeroMode, !KestrovaSettings().inboxZeroMode);
    EXPECT_EQ(stored.replyKey, ReplyKey::replyAll);
    EXPECT_EQ(flag.currentIndex(), 4);
    EXPECT_EQ(rig.pane->replyKeyRow().secondLine().text(),
              "r replies to everyone and Shift+R replies to the sender.")
        << "the note follows the new reply key";
}

TEST(BehaviorPane, ChoosingWithMailClosedExplainsAndOpensNoChooser) {
    BehaviorRig rig;
    // The fake replies during the click, so this test has no waiting request to answer.
    rig.settings.reads->answerAtOnce = true;
    rig.click(rig.archive().choose());
    EXPECT_TRUE(rig.archive().message().isVisible());
    EXPECT_EQ(rig.archive().message().text(), "Open Mail, then choose again.");
    EXPECT_EQ(namedColor(rig.archive().message()), NamedColor::orange);
    EXPECT_EQ(rig.archive().chooser(), nullptr);
}

TEST(BehaviorPane, TheChooserListsMailsOrderRanksAsTypedAndStoresTheChoice) {
    BehaviorRig rig;
    ArchiveMailboxSection& archive = rig.archive();
    EXPECT_EQ(archive.row().secondLine().text(), "None");
    EXPECT_TRUE(archive.clear().isHidden());

    rig.click(archive.choose());
    // While the request is unanswered the button is disabled, which keeps a second click from
    // starting another one.
    EXPECT_FALSE(archive.choose().isEnabled());
    EXPECT_FALSE(archive.spinner().isHidden());
    FakeMailReads::answer(rig.settings.reads->pendingMailboxes,
                          SettingsMailReads::Mailboxes(std::vector{
                              entry({"Inbox"}), MailboxEntry({"Work", "Projects", "Projects"}, {1, 0, 0}),
                              entry({"<b>x</b>"})}));
    rig.settle();
    ASSERT_NE(archive.chooser(), nullptr);
    MailboxChooser& chooser = *archive.chooser();
    EXPECT_EQ(chooser.field().placeholderText(), "Search Mailboxes");
    EXPECT_EQ(chooser.list().height(), 180);
    EXPECT_EQ(chooser.rows(), (std::vector<std::string>{"Inbox", "Work › Projects", "<b>x</b>"}));
    uitest::saveScreenshot(*rig.pane, "BehaviorChooser");

    QTest::keyClicks(&chooser.field(), "proj");
    rig.settle();
    EXPECT_EQ(chooser.rows(), std::vector<std::string>{"Work › Projects"});
    // The keys are added to what is already typed, so the search is now projzzz and matches
    // nothing.
    QTest::keyClicks(&chooser.field(), "zzz");
    rig.settle();
    EXPECT_TRUE(chooser.rows().empty());
    QTest::keyClick(&chooser.field(), Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(rig.settings.store->current().archiveMailbox, std::nullopt)
        << "Return with no match chooses nothing";
    chooser.field().clear();
    // This matches through the parent's name, while proj above matched the mailbox itself.
    QTest::keyClicks(&chooser.field(), "work");
    rig.settle();

    // Row 0 counts in the filtered list. In the full list it would be Inbox, so the stored path
    // also shows that the row is looked up among the matches.
    rig.clickRow(0);
    EXPECT_EQ(rig.settings.store->current().archiveMailbox, (std::vector<std::string>{"Work", "Projects"}));
    // The chooser is gone after a choice, so the reference taken above must not be used from here
    // on; later lines ask the section again.
    EXPECT_EQ(archive.chooser(), nullptr);
    EXPECT_EQ(archive.row().secondLine().text(), "Work › Projects");
    EXPECT_FALSE(archive.clear().isHidden());

    rig.click(archive.choose());
    // The new list no longer has Work › Projects, yet cancelling below leaves the stored choice as
    // it was.
    FakeMailReads::answer(rig.settings.reads->pendingMailboxes,
                          SettingsMailReads::Mailboxes(std::vector{entry({"Inbox"}), entry({"Old"})}));
    rig.settle();
    ASSERT_NE(archive.chooser(), nullptr);
    EXPECT_EQ(archive.chooser()->field().text(), "") << "a new choice starts with an empty search";
    rig.click(archive.chooser()->cancel());
    EXPECT_EQ(archive.chooser(), nullptr);
    EXPECT_EQ(rig.settings.store->current().archiveMailbox, (std::vector<std::string>{"Work", "Projects"}));

    rig.click(archive.clear());
    EXPECT_EQ(archive.row().secondLine().text(), "None");
    EXPECT_TRUE(archive.clear().isHidden());
}

} // namespace
} // namespace kestrova::ui
