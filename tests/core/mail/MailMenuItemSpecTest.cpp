/*
 * Covers the rules for finding an item in Mail's menu bar by identifier. One predicate decides
 * which submenus a search may enter, and a spec turns the bar's top menus into the order in which
 * to search them. The remaining tests pin the identifier texts and check that specs work as keys
 * in a hash set.
 */
#include "core/mail/MailMenuItemSpec.hpp"

#include "core/mail/MailMenuIdentifier.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrova {
namespace {

namespace Id = MailMenuIdentifier;

// A submenu is entered only if its identifier starts with "Mail.menuBar.", dot included, and is
// not one of the four copy, move and go-to lists. A missing identifier is refused too, so nothing
// below an unnamed submenu can be found.
TEST(MailMenuIdentifierSubmenus, SearchEntersOnlyMailMenusThatAreNoMailboxLists) {
    const struct {
        std::optional<std::string> identifier;
        bool searches;
    } cases[] = {
        {std::nullopt, false},
        {"Mail.menuBar.messageMenu.flag", true},
        {"Mail.menuBar.messageMenu", true},
        {"Mail.menuBar.messageMenu.copyTo", false},
        {"Mail.menuBar.messageMenu.moveTo", false},
        {"Mail.menuBar.mailboxMenu.goToFavoriteMailbox", false},
        {"Mail.menuBar.mailboxMenu.moveToFavoriteMailbox", false},
        {"Mail.menuBar", false}, // the prefix includes the dot
        {"Mail.menuBarX.viewMenu", false},
        {"mail.menuBar.viewMenu", false}, // exact, case-sensitive
        {"", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Id::searchesSubmenu(testCase.identifier), testCase.searches)
            << testCase.identifier.value_or("<none>");
    }
}

// These constants are compared with literal text because tests that use a constant on both sides
// would not notice a change in its value. The second check compares the complete set, so adding or
// removing an identifier there fails.
TEST(MailMenuIdentifierSets, HoldMailsIdentifiers) {
    EXPECT_EQ(Id::listStateItems().size(), 5u);
    EXPECT_TRUE(Id::listStateItems().contains(Id::sortDescending));
    EXPECT_EQ(Id::titlesWithUserContent(),
              (Id::IdentifierSet{"Mail.menuBar.messageMenu.moveAgain",
                                 "Mail.menuBar.messageMenu.moveToPredictedMailbox",
                                 "Mail.menuBar.editMenu.undo", "Mail.menuBar.editMenu.redo"}));
    EXPECT_EQ(Id::deleteItem, "Mail.menuBar.editMenu.delete");
    EXPECT_EQ(Id::flagMenu, "Mail.menuBar.messageMenu.flag");
}

TEST(MailMenuItemSpecSearchOrder, PutsTheTopMenuFirst) {
    // Index 1 has no identifier, and the Message menu's identifier appears at both 2 and 4.
    const std::vector<std::optional<std::string>> bar{"Mail.menuBar.mailMenu", std::nullopt,
                                                      "Mail.menuBar.messageMenu", "Mail.menuBar.viewMenu",
                                                      "Mail.menuBar.messageMenu"};
    // Menus bearing the wanted identifier come first, all of them and in bar order; the rest
    // follow unless the item must be in the top menu. Each index appears once, so 2 and 4 are not
    // repeated after {2, 4, 0, 1, 3}. The unnamed menu is searched as well, as this order doesn't
    // depend on the submenu rule. If no menu matches, the flag decides between an empty order and
    // the whole bar.
    const struct {
        std::string name;
        std::string topMenu;
        bool mustBeInTopMenu;
        std::vector<std::size_t> order;
    } cases[] = {
        {"both bearers first, then the rest in bar order",
         "Mail.menuBar.messageMenu",
         false,
         {2, 4, 0, 1, 3}},
        {"only the bearers when the item must be there", "Mail.menuBar.messageMenu", true, {2, 4}},
        {"menu missing from the bar", "Mail.menuBar.fileMenu", true, {}},
        {"menu missing, others searched", "Mail.menuBar.fileMenu", false, {0, 1, 2, 3, 4}},
    };
    for (const auto& testCase : cases) {
        const MailMenuItemSpec spec{"Mail.menuBar.messageMenu.archive", testCase.topMenu,
                                    testCase.mustBeInTopMenu};
        EXPECT_EQ(spec.searchOrder(bar), testCase.order) << testCase.name;
    }
    EXPECT_TRUE(MailMenuItemSpec(Id::archive, Id::messageMenu).searchOrder({}).empty());
}

TEST(MailMenuItemSpecValue, EqualityAndHashCoverEveryField) {
    const MailMenuItemSpec archive{Id::archive, Id::messageMenu, true};
    // Each of the other three specs differs from the first in a single field, so a size of 4 shows
    // that equality looks at all three fields. The lookup below uses a spec built from literal
    // text, which is found only if equal specs also hash alike.
    const std::unordered_set<MailMenuItemSpec> specs{archive,
                                                     {Id::archive, Id::messageMenu, false},
                                                     {Id::archive, Id::editMenu, true},
                                                     {Id::undo, Id::messageMenu, true}};
    EXPECT_EQ(specs.size(), 4u);
    EXPECT_TRUE(specs.contains(
        MailMenuItemSpec("Mail.menuBar.messageMenu.archive", "Mail.menuBar.messageMenu", true)));
}

} // namespace
} // namespace kestrova
