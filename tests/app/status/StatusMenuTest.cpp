/*
 * Checks the status menu at two levels. StatusMenu::items is called directly with a set of facts
 * and its lines are compared as text, which covers order, separators and wording. StatusMenuRig
 * then builds a whole menu on fake Accessibility, settings, updates and alerts, opens it through
 * the fake view and chooses lines by title. Choices show up in the actions list, the stored
 * settings, the update counter or the recorded notices. The last tests make a second menu, because
 * the settings have to be changed before the menu under test is built.
 */
#include "app/status/StatusMenu.hpp"

#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeStatusItemView.hpp"
#include "support/app/RecordingAlerts.hpp"
#include "support/app/RecordingUpdates.hpp"
#include "support/platform/RefusingUserDefaults.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeStatusItemView;
using fixtures::Journal;
using fixtures::RecordingAlerts;
using fixtures::RecordingUpdates;
using fixtures::RefusingUserDefaults;
using ::testing::Contains;
using ::testing::ElementsAre;

/// One line as the user reads it: "---" for a separator, the title, "✓" before a checked line,
/// "⌘," after a key, "(off)" after a line that cannot be chosen.
std::string describe(const StatusMenuItem& item) {
    // A separator is settled first, so its title, key and other fields never reach the text.
    if (item.isSeparator) {
        return "---";
    }
    std::string line = (item.checked ? "✓ " : "") + item.title;
    if (!item.key.empty()) {
        line += " ⌘" + item.key;
    }
    return item.enabled ? line : line + " (off)";
}

// Keeps the order of the items, so comparing the result with a list of strings also checks the
// order of the menu.
std::vector<std::string> describe(const std::vector<StatusMenuItem>& items) {
    std::vector<std::string> lines;
    for (const StatusMenuItem& item : items) {
        lines.push_back(describe(item));
    }
    return lines;
}

// The report is keyed by Command, so a Command given twice still counts as one disabled Command.
SelfCheckReport disabling(std::vector<Command> commands) {
    SelfCheckReport report;
    for (Command command : commands) {
        report.disabled[command] = SelfCheckProblem::missingMenuIdentifier("archive");
    }
    return report;
}

/// Every fact of one opening: trust, context, system version, self-check, Enabled, updates.
StatusMenu::Facts facts(bool trusted, std::optional<std::string> context, int majorVersion,
                        std::optional<SelfCheckReport> selfCheck, bool isEnabled,
                        std::optional<bool> canCheckForUpdates) {
    return {trusted, std::move(context), majorVersion, std::move(selfCheck), isEnabled, canCheckForUpdates};
}

// One row of the table: `lines` is the complete menu in its described form, so an extra or missing
// line fails as surely as a wrong one.
struct MenuCase {
    std::string name;
    StatusMenu::Facts facts;
    std::vector<std::string> lines;
};

TEST(StatusMenu, ListsItsLinesInOrderForEachState) {
    // The lines that end the menu when Kestrova is enabled and updates can be checked. Cases that
    // change one of these lines spell out their whole list instead.
    const std::vector<std::string> tail{"✓ Enabled", "---", "Settings… ⌘,", "Check for Updates…",
                                        "Quit Kestrova ⌘q"};
    // Takes the head by value and appends the tail to that copy. The head brings its own "---",
    // because the separator above Enabled exists only when something stands over it.
    const auto with = [&tail](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The system versions matter: 26 and 27 add no line, while 25 and 14 give "untested macOS".
    // For updates, false keeps the line but turns it off, and an empty value removes the line
    // altogether.
    const std::vector<MenuCase> cases{
        {"trusted, tested, nothing wrong: Enabled first, no separator above it",
         facts(true, std::nullopt, 26, std::nullopt, true, true), tail},
        {"trusted with Option held", facts(true, "Message List", 26, std::nullopt, true, true),
         with({"Context: Message List (off)", "---"})},
        {"not trusted: the context is never shown",
         facts(false, "Message List", 27, std::nullopt, true, true),
         with({"Kestrova needs Accessibility (off)", "Grant Accessibility Access…", "---"})},
        {"an untested system", facts(true, std::nullopt, 25, std::nullopt, true, true),
         with({"untested macOS (off)", "---"})},
        {"two Commands turned off by the self-check",
         facts(true, std::nullopt, 26, disabling({Command::archive, Command::reply}), true, true),
         with({"2 Commands unavailable in Mail…", "---"})},
        {"a self-check without disabled Commands adds nothing",
         facts(true, std::nullopt, 26, SelfCheckReport{}, true, true), tail},
        {"everything at once, in the table's order",
         facts(false, std::nullopt, 14, disabling({Command::archive}), false, false),
         {"Kestrova needs Accessibility (off)", "untested macOS (off)", "Grant Accessibility Access…",
          "1 Command unavailable in Mail…", "---", "Enabled", "---", "Settings… ⌘,",
          "Check for Updates… (off)", "Quit Kestrova ⌘q"}},
        {"no update controller: no update line",
         facts(true, std::nullopt, 26, std::nullopt, true, std::nullopt),
         {"✓ Enabled", "---", "Settings… ⌘,", "Quit Kestrova ⌘q"}},
    };
    for (const MenuCase& test : cases) {
        EXPECT_EQ(describe(StatusMenu::items(test.facts)), test.lines) << test.name;
    }
}

struct StatusMenuRig {
    // Settings and updates must be filled in before StatusMenu::make, since their pointers are
    // passed to it there. The lambdas capture `this`, so the rig must not be copied or moved.
    explicit StatusMenuRig(bool withUpdates = true) {
        settings = SettingsStore::make(storage, scheduler.mainQueue());
        if (withUpdates) {
            updates = std::make_shared<RecordingUpdates>(UpdateController::Setup{});
        }
        menu = StatusMenu::make({view,
                                 [this] {
                                     // Counting the reads lets a test prove that the context was
                                     // not asked for, which the menu's text alone could not show.
                                     ++contextReads;
                                     return std::string("Message List");
                                 },
                                 26, [this] { actions.push_back("quit"); }},
                                {settings, permission, updates, writes},
                                {[this] { actions.push_back("grant"); },
                                 [this](std::optional<SettingsPaneID> pane) {
                                     // Keeps apart the two ways into the settings: a line that
                                     // asks for the kestrova pane is noted as "settings general",
                                     // and one that asks for anything else or for no pane as
                                     // "settings".
                                     actions.push_back(pane == SettingsPaneID::kestrova ? "settings general"
                                                                                        : "settings");
                                 }});
    }

    /// Chooses the line titled `title` in a freshly opened menu.
    void choose(const std::string& title) {
        // Titles are compared without mark or key, so "Enabled" finds the line whether or not it
        // is checked. A line with the right title but no action is passed over and ends in the
        // failure below.
        for (const StatusMenuItem& item : view->open()) {
            if (item.title == title && item.action) {
                view->chosen(*item.action);
                // Runs whatever the choice has put on the main queue, so that a test can check its
                // effects as soon as choose() returns.
                scheduler.runUntilIdle();
                return;
            }
        }
        ADD_FAILURE() << "no line " << title;
    }

    sim::SimScheduler scheduler;
    sim::FakeAX ax{scheduler};
    sim::FakeProcessRunner runner{scheduler};
    // Declared before `storage`, whose initializer uses it; members are initialized in the order
    // of their declaration. The journal, alerts and writes below depend on their order in the same
    // way.
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    /// What the settings store writes through; it can refuse writes as a read-only folder does.
    std::shared_ptr<RefusingUserDefaults> storage = std::make_shared<RefusingUserDefaults>(defaults);
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AccessibilityPermission> permission = std::make_shared<AccessibilityPermission>(
        ax, runner, scheduler.mainQueue(), platform::ProcessIdentity{"org.tallowmere.Kestrova"});
    std::shared_ptr<RecordingUpdates> updates;
    std::shared_ptr<FakeStatusItemView> view = std::make_shared<FakeStatusItemView>();
    Journal journal;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>(journal);
    std::shared_ptr<SettingsWriteAlert> writes = std::make_shared<SettingsWriteAlert>(alerts, "");
    int contextReads = 0;
    std::vector<std::string> actions;
    std::shared_ptr<StatusMenu> menu;
};

TEST(StatusMenu, BuildsTheMenuFromTheStateAtEachOpening) {
    StatusMenuRig rig;
    EXPECT_TRUE(rig.view->items.empty()) << "nothing is built before the first opening";

    // Trust is changed after the menu was made, so the right first line at each opening shows that
    // the permission is read again every time.
    rig.ax.setTrusted(false);
    rig.view->optionHeld = true;
    EXPECT_EQ(describe(rig.view->open().front()), "Kestrova needs Accessibility (off)");
    EXPECT_EQ(rig.contextReads, 0) << "Mail's context is read only while trusted";

    rig.ax.setTrusted(true);
    EXPECT_EQ(describe(rig.view->open().front()), "Context: Message List (off)");
    rig.view->optionHeld = false;
    EXPECT_EQ(describe(rig.view->open().front()), "✓ Enabled");
    // Of the three openings so far only the second had both trust and Option held, so the context
    // was read exactly once.
    EXPECT_EQ(rig.contextReads, 1);

    rig.menu->setSelfCheck(disabling({Command::archive}));
    EXPECT_EQ(describe(rig.view->open().front()), "1 Command unavailable in Mail…");
    rig.updates->canCheck = false;
    // Index 5 counts the separators: unavailable Command, "---", Enabled, "---", Settings, then
    // Check for Updates.
    EXPECT_EQ(describe(rig.view->open()[5]), "Check for Updates… (off)");
}

TEST(StatusMenu, RunsTheActionOfEachLine) {
    StatusMenuRig rig;
    // Without trust the menu has its grant line, and the two disabled Commands below add the
    // self-check line, so each line chosen in this test exists.
    rig.ax.setTrusted(false);
    rig.menu->setSelfCheck(disabling({Command::archive, Command::reply}));

    rig.choose("Grant Accessibility Access…");
    rig.choose("2 Commands unavailable in Mail…");
    rig.choose("Settings…");
    rig.choose("Quit Kestrova");
    // The self-check line leads to the kestrova pane, while "Settings…" does not ask for it.
    EXPECT_THAT(rig.actions, ElementsAre("grant", "settings general", "settings", "quit"));

    rig.choose("Check for Updates…");
    EXPECT_EQ(rig.updates->checks, 1);

    // Each choice turns the stored value round: the first switches Kestrova off and the second
    // switches it on again.
    rig.choose("Enabled");
    EXPECT_FALSE(rig.settings->current().isEnabled);
    EXPECT_THAT(describe(rig.view->open()), Contains("Enabled")) << "shown without the mark";
    rig.choose("Enabled");
    EXPECT_TRUE(rig.settings->current().isEnabled);
}

TEST(StatusMenu, EnabledThatCannotBeSavedIsToldEachTimeAndKeepsTheStoredMark) {
    StatusMenuRig rig;
    rig.storage->refusing = true;

    rig.choose("Enabled");
    // The refused write leaves the current value at true, so the menu and the setting do not drift
    // apart.
    EXPECT_TRUE(rig.settings->current().isEnabled);
    EXPECT_THAT(describe(rig.view->open()), Contains("✓ Enabled")) << "the mark shows what is stored";
    EXPECT_THAT(rig.alerts->notices, ElementsAre(rig.writes->notice()));
    rig.choose("Enabled");
    EXPECT_EQ(rig.alerts->notices.size(), 2U) << "each refused change is told";

    // The two refusals leave nothing behind: the next choice starts from the stored true, turns it
    // to false and adds no third notice.
    rig.storage->refusing = false;
    rig.choose("Enabled");
    EXPECT_THAT(describe(rig.view->open()), Contains("Enabled"));
    EXPECT_FALSE(rig.settings->current().isEnabled);
    EXPECT_EQ(rig.alerts->notices.size(), 2U);
}

TEST(StatusMenu, ShowsTheItemAsTheSettingsSay) {
    StatusMenuRig shown;
    EXPECT_TRUE(shown.menu->isItemVisible());

    StatusMenuRig hidden;
    // The rig's own menu was made before this change. The menu below is made after it and starts
    // from the hidden state, with no update controller.
    hidden.settings->update([](KestrovaSettings& settings) { settings.showsMenuBarIcon = false; });
    const auto menu =
        StatusMenu::make({hidden.view, [] { return std::string(); }, 26, [] {}},
                         {hidden.settings, hidden.permission, nullptr, hidden.writes}, {[] {}, [](auto) {}});
    EXPECT_FALSE(menu->isItemVisible());
    // Asks the menu directly and leaves the stored setting alone; the check is that the request
    // reaches the view.
    menu->setItemVisible(true);
    EXPECT_TRUE(hidden.view->visible);
}

TEST(StatusMenu, GivesTheItemTheLookOfKestrovaOnOrOff) {
    StatusMenuRig on;
    EXPECT_TRUE(on.view->enabledLook);

    StatusMenuRig off;
    // As in the test before, the setting is changed first, so that the second menu is built with
    // Kestrova already off.
    off.settings->update([](KestrovaSettings& settings) { settings.isEnabled = false; });
    const auto menu =
        StatusMenu::make({off.view, [] { return std::string(); }, 26, [] {}},
                         {off.settings, off.permission, nullptr, off.writes}, {[] {}, [](auto) {}});
    EXPECT_FALSE(menu->itemLooksEnabled());
    menu->setItemLooksEnabled(true);
    EXPECT_TRUE(off.view->enabledLook);
}

} // namespace
} // namespace kestrova
