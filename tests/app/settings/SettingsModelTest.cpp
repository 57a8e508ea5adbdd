#include "app/settings/SettingsModel.hpp"

#include "support/app/SettingsModelRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;
using P = SettingsModel::Property;
using testing::ElementsAre;
using testing::IsEmpty;

MailboxEntry entry(std::vector<std::string> path) {
    return MailboxEntry(std::move(path), {0});
}

TEST(SettingsModelFlow, RepublishesOnlyWhatAStoredChangeChanged) {
    static const struct {
        const char* name;
        std::function<void(SettingsModel&)> change;
        std::vector<P> announced;
    } cases[] = {
        {"an equal record", [](SettingsModel& model) { model.settingsChanged(model.settings()); }, {}},
        {"a change that keeps the keys",
         [](SettingsModel& model) { model.setInboxZeroMode(true); },
         {P::settings}},
        {"the menu-bar icon", [](SettingsModel& model) { model.setShowsMenuBarIcon(false); }, {P::settings}},
        {"the reply key",
         [](SettingsModel& model) { model.setReplyKey(ReplyKey::replyAll); },
         {P::keymap, P::settings}},
        {"the base keymap",
         [](SettingsModel& model) { model.setBaseKeymap(BaseKeymap::superhuman); },
         {P::keymap, P::settings}},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        SettingsModel& model = rig.make();
        test.change(model);
        EXPECT_EQ(rig.takeAnnounced(), test.announced) << test.name;
        EXPECT_EQ(model.settings(), rig.store->current()) << test.name;
        EXPECT_EQ(model.keymap(), rig.store->current().effectiveKeymap()) << test.name;
    }
}

TEST(SettingsModelFlow, ChoosingNoArchiveMailboxStoresNoneAndClosesTheChooser) {
    SettingsModelRig rig;
    SettingsModel& model = rig.make();
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Archive"})};
    model.chooseArchiveMailbox(entry({"On My Mac", "Old"}));
    EXPECT_EQ(rig.store->current().archiveMailbox, (std::vector<std::string>{"On My Mac", "Old"}));

    model.readMailboxes();
    ASSERT_TRUE(model.mailboxes());
    model.chooseArchiveMailbox(std::nullopt);
    EXPECT_EQ(rig.store->current().archiveMailbox, std::nullopt);
    EXPECT_EQ(model.mailboxes(), std::nullopt);
}

TEST(SettingsModelMailboxes, AReadRunsOnceAtATimeAndEachAnswerGivesItsMessage) {
    const std::vector<MailboxEntry> earlier{entry({"Inbox"})};
    static const struct {
        const char* name;
        bool trusted;
        SettingsMailReads::Mailboxes answer;
        std::optional<std::string> message;
    } cases[] = {
        {"untrusted", false, std::nullopt, "Kestrova needs Accessibility to read Mail’s mailboxes."},
        {"Mail not running", true, std::nullopt, "Open Mail, then choose again."},
        {"unreadable", true, std::vector<MailboxEntry>{},
         "Couldn’t read Mail’s mailboxes. Show Mail’s sidebar, then try again."},
        {"a list", true, std::vector{entry({"Work", "Receipts"})}, std::nullopt},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        rig.fake.setTrusted(test.trusted);
        SettingsModel& model = rig.make();
        rig.reads->answerAtOnce = true;
        rig.reads->atOnce = earlier;
        model.readMailboxes();
        rig.reads->answerAtOnce = false;

        model.readMailboxes();
        model.readMailboxes();
        EXPECT_EQ(rig.reads->mailboxReads, 2) << test.name << ": the second call returns at once";
        EXPECT_TRUE(model.readingMailboxes()) << test.name;
        fixtures::FakeMailReads::answer(rig.reads->pendingMailboxes, test.answer);
        EXPECT_FALSE(model.readingMailboxes()) << test.name;
        EXPECT_EQ(model.mailboxMessage(), test.message) << test.name;
        EXPECT_EQ(model.mailboxes(), test.message ? earlier : test.answer)
            << test.name << ": a failed read keeps the previous list";
    }
}

TEST(SettingsModelMailboxes, AFilingReadWithoutAChoiceFailsSilentlyAndOneThatWorksEmptiesTheMissing) {
    SettingsModelRig rig;
    SettingsModel& model = rig.make();
    model.readFilingMailboxes(std::nullopt);
    fixtures::FakeMailReads::answer(rig.reads->pendingFiling,
                                    SettingsMailReads::Mailboxes(std::vector<MailboxEntry>{}));
    EXPECT_EQ(model.quickFileMessage(), std::nullopt);
    EXPECT_EQ(model.filingMailboxes(), std::nullopt);

    model.readFilingMailboxes(QuickFileChoice::add());
    fixtures::FakeMailReads::answer(rig.reads->pendingFiling, SettingsMailReads::Mailboxes());
    EXPECT_EQ(model.quickFileMessage(), "Open Mail, then choose again.");
    EXPECT_EQ(model.quickFileChoice(), std::nullopt);

    model.readFilingMailboxes(QuickFileChoice::add());
    const std::vector<MailboxEntry> listed{entry({"Receipts"})};
    fixtures::FakeMailReads::answer(rig.reads->pendingFiling, SettingsMailReads::Mailboxes(listed));
    EXPECT_EQ(model.quickFileMessage(), std::nullopt);
    EXPECT_EQ(model.filingMailboxes(), listed);
    EXPECT_EQ(model.quickFileChoice(), QuickFileChoice::add());
    EXPECT_THAT(model.reportedMissing(), IsEmpty());
}

TEST(SettingsModelMailboxes, AnswersAfterTheModelIsGoneDoNothing) {
    SettingsModelRig rig;
    rig.make().readMailboxes();
    rig.model->readFlagNames();
    ASSERT_EQ(rig.reads->pendingMailboxes.size(), 1u);
    ASSERT_EQ(rig.reads->pendingFlags.size(), 1u);
    rig.takeAnnounced();
    const int storedBefore = rig.stored;
    rig.model.reset();
    fixtures::FakeMailReads::answer(rig.reads->pendingMailboxes,
                                    SettingsMailReads::Mailboxes(std::vector{entry({"Inbox"})}));
    fixtures::FakeMailReads::answer(rig.reads->pendingFlags, SettingsMailReads::FlagNames());
    rig.scheduler.runUntil(rig.scheduler.now() + 1);
    EXPECT_TRUE(rig.takeAnnounced().empty());
    EXPECT_EQ(rig.stored, storedBefore);
}

TEST(SettingsModelMailboxes, FlagNamesKeepTheirTitlesOnAnEmptyAnswer) {
    SettingsModelRig rig;
    SettingsModel& model = rig.make();
    rig.reads->answerAtOnce = true;
    rig.reads->flagNames = std::map<FlagColor, std::string>{{FlagColor::red, "Rot"}};
    model.readFlagNames();
    rig.reads->flagNames = std::map<FlagColor, std::string>{};
    model.readFlagNames();
    rig.reads->flagNames = std::nullopt;
    model.readFlagNames();
    EXPECT_EQ(model.flagNames(), (std::map<FlagColor, std::string>{{FlagColor::red, "Rot"}}));
}

TEST(SettingsModelLoginItem, ChangesTheItemAndReportsFailuresWithoutThrowing) {
    using S = LoginItem::Status;
    static const struct {
        const char* name;
        bool on;
        S afterRegister;
        std::optional<std::string> failure;
        std::vector<std::string> calls;
        S status;
        bool startsAtLogin;
    } cases[] = {
        {"on", true, S::enabled, std::nullopt, {"register"}, S::enabled, true},
        {"on, waiting for approval",
         true,
         S::requiresApproval,
         std::nullopt,
         {"register", "openSettings"},
         S::requiresApproval,
         true},
        {"off", false, S::enabled, std::nullopt, {"unregister"}, S::notRegistered, false},
        {"refused", true, S::enabled, "Operation not permitted", {"register"}, S::notRegistered, false},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        SettingsModel& model = rig.make();
        rig.loginItem.afterRegister = test.afterRegister;
        rig.loginItem.failure = test.failure;
        model.setStartsAtLogin(test.on);
        EXPECT_EQ(rig.loginItem.calls, test.calls) << test.name;
        EXPECT_EQ(model.loginItemStatus(), test.status) << test.name;
        EXPECT_EQ(model.startsAtLogin(), test.startsAtLogin) << test.name;
        if (test.failure) {
            EXPECT_EQ(model.loginItemMessage(),
                      "Kestrova couldn’t change this. You can do it in System Settings ▸ "
                      "General ▸ Login Items. (Operation not permitted)");
            EXPECT_THAT(rig.systemLog->lines(),
                        ElementsAre("Kestrova: could not change the login item: Operation not permitted"));
            rig.loginItem.failure = std::nullopt;
            model.setStartsAtLogin(true);
            EXPECT_EQ(model.loginItemMessage(), std::nullopt) << "the next change clears the message";
        } else {
            EXPECT_EQ(model.loginItemMessage(), std::nullopt) << test.name;
        }
    }
}

TEST(SettingsModelSystem, RefreshPublishesOnlyWhatChanged) {
    SettingsModelRig rig;
    SettingsModel& model = rig.make();
    model.refreshFromSystem();
    EXPECT_THAT(rig.takeAnnounced(), IsEmpty());
    rig.fake.setTrusted(false);
    rig.loginItem.current = LoginItem::Status::requiresApproval;
    model.refreshFromSystem();
    EXPECT_THAT(rig.takeAnnounced(), ElementsAre(P::accessibilityTrusted, P::loginItemStatus));
    EXPECT_EQ(model.card().status, KestrovaCard::Status::needsAccessibility);
}

TEST(SettingsModelContextLine, FollowsTheFocusEverySecondUntilStopped) {
    SettingsModelRig rig;
    SettingsModel& model = rig.make();
    rig.reads->contextLabel = "Message list";
    model.startContextLine();
    EXPECT_EQ(model.contextLine(), "Message list");
    rig.reads->contextLabel = "Reading pane";
    rig.scheduler.runUntil(rig.scheduler.now() + 0.5);
    EXPECT_EQ(model.contextLine(), "Message list");
    rig.scheduler.runUntil(rig.scheduler.now() + 0.6);
    EXPECT_EQ(model.contextLine(), "Reading pane");

    model.stopContextLine();
    rig.reads->contextLabel = "Compose";
    rig.scheduler.runUntil(rig.scheduler.now() + 3);
    EXPECT_EQ(model.contextLine(), "Reading pane");
}

TEST(SettingsModelWindow, ClosingResetsExactlyTheWindowsOwnState) {
    SettingsModelRig rig;
    SettingsModel& model = rig.make();
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Receipts"})};
    rig.reads->flagNames = std::map<FlagColor, std::string>{{FlagColor::red, "Red"}};
    model.setPane(SettingsPaneID::diagnostics);
    model.startContextLine();
    model.readMailboxes();
    model.readFilingMailboxes(QuickFileChoice::add());
    model.readFlagNames();
    model.resetAll();
    model.startRecording(KeymapRecording::Target::newKey(Command::archive));
    model.setInboxZeroMode(true);

    model.windowClosed();
    EXPECT_EQ(model.pane(), SettingsPaneID::kestrova);
    EXPECT_EQ(model.recording(), std::nullopt);
    EXPECT_FALSE(rig.keyMonitor.activeMonitors());
    EXPECT_EQ(model.mailboxes(), std::nullopt);
    EXPECT_EQ(model.quickFileChoice(), std::nullopt);
    EXPECT_EQ(model.notice(), std::nullopt);
    EXPECT_TRUE(model.settings().inboxZeroMode) << "the settings stay";
    EXPECT_TRUE(model.filingMailboxes()) << "the filing list stays";
    EXPECT_FALSE(model.flagNames().empty()) << "the flag names stay";

    rig.reads->contextLabel = "changed";
    rig.scheduler.runUntil(rig.scheduler.now() + 2);
    EXPECT_EQ(model.contextLine(), "") << "the context timer stopped";
}

} // namespace
} // namespace kestrova
