/*
 * Tests the program's main settings pane inside the real settings window, over fakes for the
 * system, storage, login item and iCloud sync. Most steps follow one path: a click changes a
 * model, settle lets the redraw happen, and the test reads the widgets or the fake's records. What
 * a pane should show on its first drawing is set in the models or fakes before show is called.
 */
#include "ui/settings/KestrovaPane.hpp"

#include "ui/harness/Screenshots.hpp"
#include "ui/harness/TextLines.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/SettingsWindowRig.hpp"

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using Pane = SettingsPaneID;

/// The window on the first pane, with the panes the program has.
struct PaneRig : SettingsWindowRig {
    PaneRig() : SettingsWindowRig({.makers = programPanes}) {}
    // Names the base version explicitly, since this function hides it, and returns the pane with
    // its own type.
    KestrovaPane& show() { return SettingsWindowRig::show<KestrovaPane>(Pane::kestrova); }
};

TEST(KestrovaPaneTest, DrawsTheStatusTheAccessibilityRowAndTheSectionsThatApply) {
    PaneRig rig;
    rig.models().settings->setEnabled(false);
    KestrovaPane& pane = rig.show();

    EXPECT_EQ(pane.dot().color(), NamedColor::grey);
    EXPECT_EQ(pane.statusLine().text(), "Paused");
    EXPECT_FALSE(pane.enabled().isOn());
    EXPECT_EQ(pane.page().section("status")->footer().text(), "Every key reaches Mail as typed.");
    // The value widget changes its kind with the permission: a label when allowed, a button when
    // not. The cast to a reference throws on the wrong kind, so it is a check as well.
    EXPECT_EQ(dynamic_cast<QLabel&>(pane.accessibilityValue()).text(), "Allowed");
    // Without iCloud the login section follows the Accessibility row directly.
    EXPECT_EQ(pane.page().shownSections(),
              (std::vector<std::string>{"status", "keymap", "login", "Commands", "quit"}));
    EXPECT_EQ(pane.page().section("Commands")->ids(), std::vector<std::string>{"Mail"});
    const auto& selfCheck =
        dynamic_cast<const QLabel&>(*pane.page().section("Commands")->item<FormRow>("Mail")->value());
    EXPECT_TRUE(uitest::onOneLine(selfCheck))
        << selfCheck.text().toStdString() << " is " << selfCheck.width() << " wide";
    EXPECT_TRUE(pane.page().section("Commands")->footer().isHidden());
    uitest::saveScreenshot(rig.window(), "general");

    rig.settings.fake.setTrusted(false);
    // The changed permission is picked up when the window becomes key, as when the user returns
    // from System Settings.
    rig.window().becameKey();
    rig.settle();
    EXPECT_EQ(pane.dot().color(), NamedColor::orange);
    EXPECT_EQ(pane.statusLine().text(), "Kestrova needs Accessibility");
    // Fetched again because the label used above has been replaced by a button.
    auto& turnOn = dynamic_cast<QPushButton&>(pane.accessibilityValue());
    EXPECT_EQ(turnOn.text(), "Turn On…");
    turnOn.click();
    EXPECT_EQ(rig.settings.journal.take().back(), "grantAccessibility");
}

TEST(KestrovaPaneTest, TurnedOffCommandsAreListedAsSelectablePlainTextUnderTheirFooter) {
    PaneRig rig;
    SelfCheckReport report;
    report.disabled.emplace(Command::archive, SelfCheckProblem::missingMenuIdentifier("Mail.menuBar.x"));
    rig.models().system->setSelfCheck(report);
    KestrovaPane& pane = rig.show();

    FormSection& commands = *pane.page().section("Commands");
    // The Mail row comes first, followed by one line for the single disabled Command.
    ASSERT_EQ(commands.ids().size(), 2U);
    auto* line = commands.item<FormLabel>(commands.ids()[1]);
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_TRUE(line->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(
        commands.footer().text().toStdString(),
        "Mail changed, so Kestrova turned these Commands off. Everything else keeps working. They come back "
        "when Mail’s menus have them again.");
    EXPECT_EQ(pane.dot().color(), NamedColor::orange);
}

TEST(KestrovaPaneTest, ControlsWriteThroughTheModelAndRedrawInPlace) {
    PaneRig rig;
    KestrovaPane& pane = rig.show();
    // Kept to show below that the redraw reuses the same switch; a rebuilt one would lose focus
    // and leave callers with a dead pointer.
    SwitchButton* enabled = &pane.enabled();

    QTest::mouseClick(enabled, Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(rig.models().settings->settings().isEnabled);
    EXPECT_EQ(&pane.enabled(), enabled);
    EXPECT_FALSE(pane.enabled().isOn());

    QTest::mouseClick(&pane.showInMenuBar(), Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(rig.models().settings->settings().showsMenuBarIcon);

    // The link only moves the window to another pane. The first pane still exists afterwards,
    // which the click on its quit button below relies on.
    pane.keymapLink().click();
    rig.settle();
    EXPECT_EQ(rig.models().settings->pane(), Pane::keymap);
    EXPECT_EQ(rig.window().windowTitle(), "Kestrova Settings — Keymap");

    pane.quit().click();
    EXPECT_EQ(rig.terminations, 1);
}

TEST(KestrovaPaneTest, ASwitchWhoseSettingCannotBeSavedShowsWhatIsStoredAndTellsEachTime) {
    PaneRig rig;
    KestrovaPane& pane = rig.show();
    // Storing fails from here on, after the pane has already been drawn with both switches on.
    rig.settings.storage->refusing = true;

    QTest::mouseClick(&pane.enabled(), Qt::LeftButton);
    rig.settle();
    QTest::mouseClick(&pane.showInMenuBar(), Qt::LeftButton);
    rig.settle();

    // The switches show the stored value and not the one asked for, so both are still on after
    // their clicks.
    EXPECT_TRUE(pane.enabled().isOn());
    EXPECT_TRUE(pane.showInMenuBar().isOn());
    EXPECT_EQ(pane.statusLine().text(), "On");
    // One notice for each refused change: the second failure is not swallowed because the first
    // was already told.
    EXPECT_EQ(rig.settings.alerts->notices.size(), 2U);
}

TEST(KestrovaPaneTest, TheLoginRowShowsApprovalAndAFailedChangeAboveTheLoginItemsButton) {
    PaneRig rig;
    // Set before the pane is shown, so it is part of the first drawing.
    rig.settings.loginItem.current = LoginItem::Status::requiresApproval;
    KestrovaPane& pane = rig.show();

    // A login item waiting for approval counts as on, because the user has already asked for it.
    EXPECT_TRUE(pane.startAtLogin().isOn());
    EXPECT_EQ(pane.loginRow().secondLine().text().toStdString(),
              "Waiting for you to allow Kestrova in System Settings ▸ General ▸ Login Items.");
    EXPECT_FALSE(pane.loginBlock().isHidden());
    EXPECT_TRUE(pane.loginMessage().isHidden());
    pane.openLoginItems().click();
    EXPECT_EQ(rig.settings.loginItem.calls.back(), "openSettings");

    // The switch is on, so the click asks to turn the login item off. That change fails, and the
    // reason appears in parentheses at the end of the message.
    rig.settings.loginItem.failure = "denied";
    QTest::mouseClick(&pane.startAtLogin(), Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(pane.loginMessage().isHidden());
    EXPECT_EQ(
        pane.loginMessage().text().toStdString(),
        "Kestrova couldn’t change this. You can do it in System Settings ▸ General ▸ Login Items. (denied)");
}

TEST(KestrovaPaneTest, TheICloudSectionSettlesAConflictOrShowsTheStatusLine) {
    PaneRig rig;
    rig.settings.sync->available = true;
    rig.settings.sync->on = true;
    // Each differing setting is named in the question, in the order given here: Gmail keys, then
    // Superhuman keys.
    rig.models().system->setSyncStatus(
        {SyncStatus::Choosing{{SyncedSetting::keyOverrides(BaseKeymap::gmail),
                               SyncedSetting::keyOverrides(BaseKeymap::superhuman)}}});
    KestrovaPane& pane = rig.show();
    ICloudSyncSection& sync = pane.sync();

    EXPECT_EQ(sync.conflict().text().toStdString(), "This Mac and iCloud have different settings: Gmail "
                                                    "keys, Superhuman keys. Which do you want to keep?");
    // isVisibleTo asks whether the line would show if the section did, leaving the state of the
    // window around it out of the check.
    EXPECT_FALSE(sync.line().isVisibleTo(&sync));
    sync.useICloud().click();
    sync.replaceICloud().click();
    const std::vector<std::string> journal = rig.settings.journal.take();
    // Only the last two entries are compared, since drawing the pane may have recorded others
    // before them.
    EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()),
              (std::vector<std::string>{"sync.choose useICloud", "sync.choose replaceICloud"}));
    uitest::saveScreenshot(rig.window(), "general-icloud-conflict");

    // This status applies when sync is turned on again, so the first click, which turns it off,
    // shows no status line and only the second brings up the problem.
    rig.settings.sync->afterTurningOn = {SyncStatus::QuotaExceeded{}};
    QTest::mouseClick(&sync.toggle(), Qt::LeftButton);
    rig.settle();
    EXPECT_FALSE(sync.toggle().isOn());
    EXPECT_FALSE(sync.line().isVisibleTo(&sync));
    QTest::mouseClick(&sync.toggle(), Qt::LeftButton);
    rig.settle();
    EXPECT_TRUE(sync.toggle().isOn());
    EXPECT_FALSE(sync.conflict().isVisibleTo(&sync));
    EXPECT_EQ(sync.line().text().toStdString(),
              "iCloud has no room for Kestrova’s settings. Your settings stay on this Mac.");
    EXPECT_EQ(namedColor(sync.lineIcon()), NamedColor::orange);
    // The icon's solid pixels are orange; its edges differ only by the rounding of their blend.
    const QImage icon = sync.lineIcon().pixmap().toImage();
    // Taken from the icon's own palette, so the comparison uses the same variant of the color.
    const QColor orange = qColor(NamedColor::orange, sync.lineIcon().palette());
    int drawn = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            // Nearly transparent edge pixels are skipped, as their color is too imprecise to
            // compare. For the rest the three channel differences may add up to 6: 2, 2 and 2
            // pass, while 3, 2 and 2 fail.
            if (pixel.alpha() >= 128) {
                ++drawn;
                EXPECT_LE(std::abs(pixel.red() - orange.red()) + std::abs(pixel.green() - orange.green()) +
                              std::abs(pixel.blue() - orange.blue()),
                          6)
                    << x << "," << y;
            }
        }
    }
    // Without this a blank icon would pass, because the loop would have compared no pixel at all.
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(sync.lineIcon().property("symbol").toString(), "exclamationmark.icloud");
    uitest::saveScreenshot(rig.window(), "general-icloud-problem");
}

} // namespace
} // namespace kestrova::ui
