#include "app/pickers/PickerHub.hpp"

#include "core/snooze/SnoozeMenu.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "support/SnoozeClocks.hpp"
#include "support/app/FakePickerViews.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeMailboxPickerView;
using fixtures::FakePaletteView;
using fixtures::FakeSnoozePickerView;
using Picks = std::vector<std::optional<Pick>>;

const MailboxEntry inbox({"Inbox"}, {0});

struct Rig : fixtures::PickerWorld {
    std::shared_ptr<FakeMailboxPickerView> mailboxView = std::make_shared<FakeMailboxPickerView>();
    std::shared_ptr<FakeSnoozePickerView> snoozeView = std::make_shared<FakeSnoozePickerView>();
    std::shared_ptr<FakePaletteView> paletteView = std::make_shared<FakePaletteView>();
    SnoozeClock clock = testing::newYorkAt(2026, 1, 14, 10, 15, 20);
    PickerHub hub{{
        .mailbox = {session(), beeper, [this] { return mailboxView; }},
        .snooze = {session(), beeper, [this] { return clock; }, [this] { return snoozeView; }},
        .palette = {session(), std::make_shared<platform::InMemoryUserDefaults>(), beeper,
                    [this] { return paletteView; }},
    }};

    void present(const PickerKind& kind) { hub.present(kind, mailPid, std::nullopt, completion()); }
    /// Return in the field of the picker of `kind`.
    void pressReturn(const PickerKind& kind) {
        if (kind.as<PickerKind::Mailbox>()) {
            mailboxView->hooks.onFieldCommand(FieldCommand::newline);
        } else if (kind.as<PickerKind::Snooze>()) {
            snoozeView->hooks.onFieldCommand(FieldCommand::newline);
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
        std::function<Pick(const Rig&)> expected;
    } cases[] = {
        {"mailbox", PickerKind::mailbox(MailboxPickerMode::moveTo), PickerContent::mailboxes({inbox}), "inb",
         [](const Rig&) { return Pick::mailbox(inbox, MailboxPickerMode::moveTo); }},
        {"snooze", PickerKind::snooze(), PickerContent::snooze(), "tom",
         [](const Rig& rig) {
             return Pick::snooze(SnoozeMenu("tom", rig.clock).rows().front().date, rig.clock.calendar());
         }},
        {"palette", PickerKind::palette(), PickerContent::palette({inbox}, {inbox}), "archive",
         [](const Rig&) { return Pick::command(Command::archive); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Rig rig;
        rig.present(testCase.kind);
        EXPECT_TRUE(rig.hub.isPresented());
        rig.hub.offer(testCase.content);
        if (testCase.kind.as<PickerKind::Mailbox>()) {
            rig.mailboxView->type(testCase.typed);
        } else if (testCase.kind.as<PickerKind::Snooze>()) {
            rig.snoozeView->type(testCase.typed);
        } else {
            rig.paletteView->type(testCase.typed);
        }
        rig.pressReturn(testCase.kind);
        EXPECT_EQ(rig.picks, Picks{testCase.expected(rig)});
        EXPECT_FALSE(rig.hub.isPresented());
    }
}

TEST(PickerHub, AsksThePaletteSetupAtEachOpening) {
    Rig rig;
    int asked = 0;
    rig.hub.setPaletteSetup([&asked] {
        ++asked;
        return Pickers::PaletteSetup{EffectiveKeymap::gmail(), std::nullopt};
    });
    rig.present(PickerKind::palette());
    rig.hub.dismiss();
    rig.present(PickerKind::palette());
    EXPECT_EQ(asked, 2);
}

TEST(PickerHub, ASecondOpeningOfAnOpenPickerIsAnsweredWithNothingAtOnce) {
    Rig rig;
    rig.present(PickerKind::snooze());
    rig.snoozeView->type("tom");
    rig.present(PickerKind::snooze());
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
    EXPECT_EQ(rig.snoozeView->text, "tom");
    EXPECT_TRUE(rig.hub.isPresented());
}

TEST(PickerHub, SnippetOffersDoNothingAndOtherOffersToClosedPickersAreDropped) {
    Rig rig;
    // No snippet picker yet: its openings are answered with nothing.
    rig.present(PickerKind::snippets());
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
    rig.picks.clear();
    rig.hub.offer(PickerContent::snippets());
    rig.hub.offer(PickerContent::snooze());
    rig.hub.offer(PickerContent::mailboxes({inbox}));
    rig.hub.offer(PickerContent::palette({}, {}));
    EXPECT_FALSE(rig.hub.isPresented());
    EXPECT_TRUE(rig.picks.empty());
}

TEST(PickerHub, DismissEndsEveryOpenPickerOnceWithNothing) {
    static const struct {
        const char* name;
        std::vector<PickerKind> open;
    } cases[] = {
        {"none", {}},
        {"one", {PickerKind::snooze()}},
        {"several",
         {PickerKind::mailbox(MailboxPickerMode::goTo), PickerKind::snooze(), PickerKind::palette()}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Rig rig;
        for (const PickerKind& kind : testCase.open) {
            rig.present(kind);
        }
        rig.hub.dismiss();
        EXPECT_EQ(rig.picks, Picks(testCase.open.size(), std::nullopt));
        EXPECT_FALSE(rig.hub.isPresented());
        rig.hub.dismiss();
        EXPECT_EQ(rig.picks.size(), testCase.open.size());
    }
}

} // namespace
} // namespace kestrova
