#include "app/pickers/PickerHub.hpp"

#include "core/snooze/SnoozeMenu.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "support/SnoozeClocks.hpp"
#include "support/app/FakePickerViews.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeMailboxPickerView;
using fixtures::FakePaletteView;
using fixtures::FakeSnippetPickerView;
using fixtures::FakeSnoozePickerView;
using Picks = std::vector<std::optional<Pick>>;

const MailboxEntry inbox({"Inbox"}, {0});
const Snippet thanks{
    .id = "thanks", .name = "Thanks", .subject = "", .body = "Thank you!", .created = 0, .stamp = {}};

Pickers::SnippetSetup withThanks() {
    return {SnippetLibrary{{thanks}}, {}, EffectiveKeymap::gmail(), std::nullopt};
}

struct Rig : fixtures::PickerWorld {
    std::shared_ptr<FakeMailboxPickerView> mailboxView = std::make_shared<FakeMailboxPickerView>();
    std::shared_ptr<FakeSnoozePickerView> snoozeView = std::make_shared<FakeSnoozePickerView>();
    std::shared_ptr<FakePaletteView> paletteView = std::make_shared<FakePaletteView>();
    std::shared_ptr<FakeSnippetPickerView> snippetView = std::make_shared<FakeSnippetPickerView>();
    SnoozeClock clock = testing::newYorkAt(2026, 1, 14, 10, 15, 20);
    std::shared_ptr<PickerHub> made = PickerHub::make({
        .mailbox = {session(), beeper, [this] { return mailboxView; }},
        .snooze = {session(), beeper, [this] { return clock; }, [this] { return snoozeView; }},
        .palette = {session(), std::make_shared<platform::InMemoryUserDefaults>(), beeper,
                    [this] { return paletteView; }},
        .snippets = {session(), beeper, icu::Locale("en_US"), [this] { return snippetView; }},
    });
    PickerHub& hub = *made;

    Rig() { hub.setSnippetSetup(withThanks); }
    void present(const PickerKind& kind) { hub.present(kind, mailPid, std::nullopt, completion()); }
    /// Return in the field of the picker of `kind`.
    void pressReturn(const PickerKind& kind) {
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
        {"snippets", PickerKind::snippets(), PickerContent::snippets(), "than",
         [](const Rig&) { return Pick::snippet(thanks); }},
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

TEST(PickerHub, OffersReachTheirPickersOnlyWhileTheyWaitAndSnippetOffersDoNothing) {
    Rig rig;
    rig.hub.offer(PickerContent::snippets());
    rig.hub.offer(PickerContent::snooze());
    rig.hub.offer(PickerContent::mailboxes({inbox}));
    rig.hub.offer(PickerContent::palette({}, {}));
    EXPECT_FALSE(rig.hub.isPresented());
    EXPECT_TRUE(rig.picks.empty());

    rig.present(PickerKind::snippets());
    const int shows = rig.snippetView->shows;
    rig.hub.offer(PickerContent::snippets());
    EXPECT_EQ(rig.snippetView->shows, shows);
    rig.present(PickerKind::snooze());
    EXPECT_TRUE(rig.snoozeView->panel->calls.back() != "alpha 1") << "still loading";
    rig.hub.offer(PickerContent::snooze());
    EXPECT_EQ(std::ranges::count(rig.snoozeView->panel->calls, "alpha 1"), 1);
}

TEST(PickerHub, RemembersAPickedSnippetBeforeTheEngineHearsOfIt) {
    Rig rig;
    std::vector<std::optional<std::string>> seen;
    const auto open = [&rig, &seen] {
        rig.hub.present(PickerKind::snippets(), Rig::mailPid, std::nullopt,
                        [&rig, &seen](std::optional<Pick>) { seen.push_back(rig.hub.lastPickedSnippet()); });
    };
    EXPECT_EQ(rig.hub.lastPickedSnippet(), std::nullopt);
    open();
    rig.pressReturn(PickerKind::snippets());
    open();
    rig.snippetView->hooks.onFieldCommand(FieldCommand::cancel);
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"thanks", "thanks"}))
        << "a cancelled picker leaves it as it was";
    EXPECT_EQ(rig.hub.lastPickedSnippet(), "thanks");
}

TEST(PickerHub, AsksTheSnippetSetupAtEachOpening) {
    Rig rig;
    int asked = 0;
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
    rig.hub.setSnippetSetup([] {
        return Pickers::SnippetSetup{{}, {}, EffectiveKeymap::gmail(), std::nullopt};
    });
    rig.present(PickerKind::snippets());
    rig.pressReturn(PickerKind::snippets());
    EXPECT_EQ(opened, 1) << "the Settings line runs the hub's callback";
}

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
