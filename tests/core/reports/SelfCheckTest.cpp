/*
 * Checks how SelfCheck::run judges a Mail menu tree together with a set of Mail strings, and how
 * its report words the result. MenuBar derives a menu tree from the requirements in the Command
 * specs, so paired with englishMailStrings it starts out as a setup that passes. A test then
 * breaks one or two things, calls tree(), runs the check and compares the disabled Commands, their
 * problems and the missing identifiers. Changes to a MenuBar must come before tree(), which
 * returns a copy. The last test builds its problems directly and checks their wording and the
 * failure they turn into.
 */
#include "core/reports/SelfCheck.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/keymap/EffectiveKeymap.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// The item identifiers below begin with this menu's identifier, but that prefix does not place
// them: tests move archiveItem under another top menu without renaming it.
constexpr std::string_view messageMenu = "Mail.menuBar.messageMenu";
constexpr std::string_view archiveItem = "Mail.menuBar.messageMenu.archive";
constexpr std::string_view sendItem = "Mail.menuBar.messageMenu.send";
constexpr std::string_view markItem = "Mail.menuBar.messageMenu.markAsRead";

// Also builds the top menus in tree(), which therefore have no title.
MailMenuNode menuItem(std::string_view identifier, std::optional<std::string> title = std::nullopt) {
    MailMenuNode node;
    node.identifier = std::string{identifier};
    node.title = std::move(title);
    return node;
}

/// Mail's menu bar holding every item some Command requires, each in its own top menu, with the
/// titles Mail shows in English.
class MenuBar {
public:
    MenuBar() {
        for (const Command command : allCases<Command>()) {
            const CommandSpec& commandSpec = spec(command);
            for (const MailMenuItemSpec& required : commandSpec.requiredMenuItems) {
                // Several Commands can require the same item. Because put() removes the identifier
                // before adding it, the item still ends up in the bar once.
                put(required.topMenu, required.identifier);
            }
        }
        // Titles come after the items: setTitle() changes nothing for an identifier that is not in
        // the bar, and a later put() would replace the titled node with an untitled one.
        setTitle(markItem, "Mark as Read");
        setTitle("Mail.menuBar.messageMenu.mute", "Mute");
    }

    // Adds the item at the end of topMenu, or moves it there if it is already in the bar. A moved
    // item loses its title, because a new node is made.
    void put(std::string_view topMenu, std::string_view identifier) {
        remove(identifier);
        const auto found = std::find(order_.begin(), order_.end(), std::string{topMenu});
        if (found == order_.end()) {
            // A new top menu goes last. Its entry in items_ is created by the push_back below, so
            // the two members name the same menus.
            order_.emplace_back(topMenu);
        }
        items_[std::string{topMenu}].push_back(menuItem(identifier));
    }

    // Takes the item out of whichever menu holds it. The top menu stays in the bar, even when it
    // has no items left.
    void remove(std::string_view identifier) {
        for (auto& [topMenu, items] : items_) {
            std::erase_if(items, [&](const MailMenuNode& node) { return node.identifier == identifier; });
        }
    }

    // Passing std::nullopt takes the title away but leaves the item in place.
    void setTitle(std::string_view identifier, std::optional<std::string> title) {
        for (auto& [topMenu, items] : items_) {
            for (MailMenuNode& node : items) {
                if (node.identifier == identifier) {
                    node.title = title;
                }
            }
        }
    }

    MailMenuTree tree() const {
        MailMenuTree tree{"test", std::nullopt, "14.4", "16.0", "en", {}};
        for (const std::string& topMenu : order_) {
            MailMenuNode menu = menuItem(topMenu);
            // at() finds its key for every name in order_, because put() fills both members and
            // remove() erases items, not menus.
            menu.children = items_.at(topMenu);
            tree.menus.push_back(std::move(menu));
        }
        return tree;
    }

private:
    // Top menus in the order they were first added, which the map below would lose by sorting its
    // keys.
    std::vector<std::string> order_;
    std::map<std::string, std::vector<MailMenuNode>> items_;
};

MailStrings englishMailStrings() {
    MailStrings strings{"en", {}, {}};
    for (const MailString string : allCases<MailString>()) {
        // The raw value serves as filler text, since a string without text would count as missing
        // and disable the Commands that need it.
        strings.values[string] = std::string{rawValue(string)};
    }
    // These need their real English wording, because menu titles such as "Mark as Read" are
    // compared with them.
    strings.values[MailString::markRead] = "Mark as Read";
    strings.values[MailString::markUnread] = "Mark as Unread";
    strings.values[MailString::mute] = "Mute";
    strings.values[MailString::unmute] = "Unmute";
    return strings;
}

// Keeps the order of allCases, which the test below also expects from disabledCommands().
std::vector<Command> needingMailTexts() {
    std::vector<Command> commands;
    for (const Command command : allCases<Command>()) {
        if (!spec(command).mailStrings.empty()) {
            commands.push_back(command);
        }
    }
    return commands;
}

TEST(SelfCheckTest, EverythingInPlacePasses) {
    const auto report = SelfCheck::run(MenuBar{}.tree(), englishMailStrings());
    EXPECT_TRUE(report.allPassed());
    EXPECT_TRUE(report.disabled.empty());
    EXPECT_TRUE(report.missingIdentifiers.empty());
    EXPECT_EQ(report.language, "en");
    EXPECT_EQ(report.summary(), "All Commands available in Mail");
    EXPECT_TRUE(report.details().empty());
    EXPECT_EQ(report.problem(Command::archive), std::nullopt);
}

// Passing no strings stands for Mail's language being unknown. Archive still works, as it needs a
// menu item but no text.
TEST(SelfCheckTest, WithoutMailsLanguageOnlyCommandsNeedingItsTextsAreDisabled) {
    const auto report = SelfCheck::run(MenuBar{}.tree(), std::nullopt);
    EXPECT_EQ(report.disabledCommands(), needingMailTexts());
    for (const Command command : needingMailTexts()) {
        EXPECT_EQ(report.problem(command), SelfCheckProblem::unknownMailLanguage()) << rawValue(command);
    }
    EXPECT_EQ(report.problem(Command::archive), std::nullopt);
    EXPECT_EQ(report.language, std::nullopt);
    // The number is written out, so it has to be updated when a Command starts or stops needing
    // Mail strings.
    EXPECT_EQ(report.summary(), "14 Commands unavailable in Mail");
}

TEST(SelfCheckTest, AMissingItemDisablesEveryCommandThatNeedsItAndIsListedOnce) {
    MenuBar bar;
    bar.remove(archiveItem);
    const auto report = SelfCheck::run(bar.tree(), englishMailStrings());
    const auto missing = SelfCheckProblem::missingMenuIdentifier(std::string{archiveItem});
    EXPECT_EQ(report.disabledCommands(),
              (std::vector{Command::archive, Command::archiveThenPrevious, Command::sendAndArchive,
                           Command::unsubscribeAndBlock}));
    for (const Command command : report.disabledCommands()) {
        EXPECT_EQ(report.problem(command), missing) << rawValue(command);
    }
    // Four Commands fail on this one item, yet its identifier is listed a single time.
    EXPECT_EQ(report.missingIdentifiers, std::vector<std::string>{std::string{archiveItem}});
    EXPECT_EQ(report.summary(), "4 Commands unavailable in Mail");
}

TEST(SelfCheckTest, AnItemThatMustStayInItsMenuIsReportedOutsideIt) {
    MenuBar bar;
    // This moves the item, so it now exists only under the wrong menu. The problem is then
    // outsideMenu instead of missingMenuIdentifier.
    bar.put("Mail.menuBar.mailboxMenu", archiveItem);
    // Reply may live in any menu.
    bar.put("Mail.menuBar.editMenu", "Mail.menuBar.messageMenu.reply");
    const auto report = SelfCheck::run(bar.tree(), englishMailStrings());
    EXPECT_EQ(report.problem(Command::archive),
              SelfCheckProblem::outsideMenu(std::string{archiveItem}, std::string{messageMenu}));
    EXPECT_EQ(report.problem(Command::reply), std::nullopt);
    // An item found outside its menu is listed here just like one that is absent.
    EXPECT_EQ(report.missingIdentifiers, std::vector<std::string>{std::string{archiveItem}});
}

// Send & Archive has two faults here: its send item is gone and its archive item is in the wrong
// menu. The report gives the first as its problem, while missingIdentifiers holds both.
TEST(SelfCheckTest, TheFirstProblemOfACommandWinsAndEveryMissingItemIsListed) {
    MenuBar bar;
    bar.remove(sendItem);
    bar.put("Mail.menuBar.mailboxMenu", archiveItem);
    const auto report = SelfCheck::run(bar.tree(), englishMailStrings());
    EXPECT_EQ(report.problem(Command::sendAndArchive),
              SelfCheckProblem::missingMenuIdentifier(std::string{sendItem}));
    EXPECT_EQ(report.missingIdentifiers,
              (std::vector<std::string>{std::string{archiveItem}, std::string{sendItem}}));
}

TEST(SelfCheckTest, AMissingMailStringDisablesTheCommandsThatNeedIt) {
    MailStrings strings = englishMailStrings();
    strings.values.erase(MailString::schedule);
    // Two spaces around a left-to-right mark: the string is present but shows nothing, so it has
    // to count as missing, like the erased one above.
    strings.values[MailString::flagged] = " \u200e ";
    const auto report = SelfCheck::run(MenuBar{}.tree(), strings);
    EXPECT_EQ(report.problem(Command::snooze), SelfCheckProblem::missingMailString(MailString::schedule));
    EXPECT_EQ(report.problem(Command::goToFlagged), SelfCheckProblem::missingMailString(MailString::flagged));
    EXPECT_EQ(report.problem(Command::goToReplyLater),
              SelfCheckProblem::missingMailString(MailString::flagged));
    // One Command fails for schedule and two for flagged, and nothing else may be affected.
    EXPECT_EQ(report.disabled.size(), 3U);
}

// The item's title may match either the read or the unread string, and a trailing ellipsis is
// ignored. A title that is absent, or just an ellipsis and spaces, is not judged at all. French
// text against English strings is the one case reported.
TEST(SelfCheckTest, TitlesAreCheckedOnlyWhenTheyHaveText) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases{
        {"Mark as Unread", false}, {"Mark as Read…", false}, {"Marquer comme lu", true}, {" … ", false},
        {std::nullopt, false},
    };
    for (const auto& [title, unrecognized] : cases) {
        MenuBar bar;
        bar.setTitle(markItem, title);
        const auto report = SelfCheck::run(bar.tree(), englishMailStrings());
        const auto expected = unrecognized
                                  ? std::optional(SelfCheckProblem::unrecognizedTitle(std::string{markItem}))
                                  : std::nullopt;
        // Both Commands use the same menu item, so one unrecognized title disables them together.
        EXPECT_EQ(report.problem(Command::markRead), expected) << title.value_or("(none)");
        EXPECT_EQ(report.problem(Command::markUnread), expected) << title.value_or("(none)");
    }
}

TEST(SelfCheckTest, DetailsNameEachDisabledCommandOfTheCatalogueWithItsKeys) {
    MenuBar bar;
    bar.remove(archiveItem);
    bar.remove("Mail.menuBar.messageMenu.copyTo");
    const auto report = SelfCheck::run(bar.tree(), englishMailStrings());
    // copyTo and the filing shortcut Command are disabled; only copyTo is in the catalogue.
    EXPECT_EQ(report.problem(Command::quickFile),
              SelfCheckProblem::missingMenuIdentifier("Mail.menuBar.messageMenu.copyTo"));
    // Four Commands need the archive item and two need copyTo, which makes six. The details below
    // have five lines, because quickFile is counted but not described.
    EXPECT_EQ(report.summary(), "6 Commands unavailable in Mail");
    // The lines do not follow disabledCommands(): there Send & Archive comes before Unsubscribe &
    // Block, here it comes after.
    EXPECT_EQ(report.details(),
              (std::vector<std::string>{
                  "Archive (e, ]): Menu Identifier missing: Mail.menuBar.messageMenu.archive",
                  "Archive, then go to the newer message ([): Menu Identifier missing: "
                  "Mail.menuBar.messageMenu.archive",
                  "Copy to mailbox… (l): Menu Identifier missing: Mail.menuBar.messageMenu.copyTo",
                  "Unsubscribe & Block (and archive their mail) (⌘U): Menu Identifier missing: "
                  "Mail.menuBar.messageMenu.archive",
                  "Send & Archive (in a reply) (⌘⇧Return): Menu Identifier missing: "
                  "Mail.menuBar.messageMenu.archive",
              }));

    // With no base keymap and no overrides, Archive has no keys, so the parentheses disappear too.
    const EffectiveKeymap none{BaseKeymap::none, KeyOverrides::none(), ReplyKey::reply, SendKey::send, {}};
    EXPECT_EQ(report.details(none).front(),
              "Archive: Menu Identifier missing: Mail.menuBar.messageMenu.archive");
}

TEST(SelfCheckTest, SummaryCountsOneCommandInTheSingular) {
    MenuBar bar;
    // Works as the singular case as long as exactly one Command requires the reply item.
    bar.remove("Mail.menuBar.messageMenu.reply");
    EXPECT_EQ(SelfCheck::run(bar.tree(), englishMailStrings()).summary(), "1 Command unavailable in Mail");
}

struct ProblemCase {
    SelfCheckProblem problem;
    std::string reason;
    FailureReason failure;
    // Empty for problems that concern no menu item, such as a missing Mail string.
    std::optional<std::string> identifier;
};

TEST(SelfCheckProblemTest, EachProblemHasItsReasonAndFailure) {
    // The expected text is built from this key's own table and name, so it follows the key if
    // either changes.
    const MailStringKey& schedule = key(MailString::schedule);
    const std::vector<ProblemCase> cases{
        {SelfCheckProblem::missingMenuIdentifier(std::string{archiveItem}),
         "Menu Identifier missing: Mail.menuBar.messageMenu.archive", FailureReason::menuItemMissing,
         std::string{archiveItem}},
        {SelfCheckProblem::outsideMenu(std::string{archiveItem}, std::string{messageMenu}),
         "Menu Identifier outside Mail.menuBar.messageMenu: Mail.menuBar.messageMenu.archive",
         FailureReason::menuItemOutsideMenu, std::string{archiveItem}},
        {SelfCheckProblem::missingMailString(MailString::schedule),
         "Mail string missing: " + schedule.table + "/" + schedule.key, FailureReason::mailStringMissing,
         std::nullopt},
        {SelfCheckProblem::unrecognizedTitle(std::string{markItem}),
         "Unrecognized title: Mail.menuBar.messageMenu.markAsRead", FailureReason::unrecognizedMenuTitle,
         std::string{markItem}},
        {SelfCheckProblem::unknownMailLanguage(), "Mail's language unknown",
         FailureReason::mailLanguageUnknown, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.problem.reason(), testCase.reason);
        EXPECT_EQ(testCase.problem.failure(), testCase.failure) << testCase.reason;
        // The last two fields of the failure stay false and empty for all five kinds of problem.
        EXPECT_EQ(commandFailure(testCase.problem),
                  (CommandFailure{testCase.failure, testCase.identifier, false, std::nullopt}))
            << testCase.reason;
    }
}

} // namespace
} // namespace kestrova
