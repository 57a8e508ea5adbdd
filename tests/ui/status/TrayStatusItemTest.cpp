#include "ui/status/TrayStatusItem.hpp"

#include <QAction>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using ::testing::ElementsAre;

/// The menu's lines: "---", or the text with "✓" when checked, its shortcut and "(off)".
std::vector<std::string> lines(QMenu& menu) {
    std::vector<std::string> shown;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            shown.push_back("---");
            continue;
        }
        std::string line = (action->isChecked() ? "✓ " : "") + action->text().toStdString();
        if (!action->shortcut().isEmpty()) {
            line += " " + action->shortcut().toString().toStdString();
        }
        shown.push_back(action->isEnabled() ? line : line + " (off)");
    }
    return shown;
}

TEST(TrayStatusItem, RebuildsItsMenuJustBeforeItOpensAndReportsTheChoice) {
    TrayStatusItem item;
    int openings = 0;
    std::vector<StatusMenuAction> chosen;
    item.setHandlers(
        [&] {
            ++openings;
            StatusMenuItem enabled = StatusMenuItem::choice("Enabled", StatusMenuAction::toggleEnabled);
            enabled.checked = openings == 1;
            StatusMenuItem quit = StatusMenuItem::choice("Quit Kestrova", StatusMenuAction::quit);
            quit.key = "q";
            item.setItems(
                {StatusMenuItem::line("Context: Drafts & Sent"), StatusMenuItem::separator(), enabled, quit});
        },
        [&](StatusMenuAction action) { chosen.push_back(action); });
    EXPECT_TRUE(item.menu().actions().isEmpty()) << "empty until it first opens";

    Q_EMIT item.menu().aboutToShow();
    EXPECT_THAT(lines(item.menu()),
                ElementsAre("Context: Drafts && Sent (off)", "---", "✓ Enabled", "Quit Kestrova Ctrl+Q"));
    item.menu().actions()[2]->trigger();
    item.menu().actions()[3]->trigger();
    EXPECT_THAT(chosen, ElementsAre(StatusMenuAction::toggleEnabled, StatusMenuAction::quit));

    Q_EMIT item.menu().aboutToShow();
    EXPECT_EQ(lines(item.menu())[2], "Enabled") << "each opening shows the state anew";
    EXPECT_EQ(openings, 2);
}

TEST(TrayStatusItem, ALeftClickOpensTheMenuAsARightClickDoes) {
    TrayStatusItem item;
    int openings = 0;
    item.setHandlers(
        [&] {
            ++openings;
            item.setItems({StatusMenuItem::choice("Settings…", StatusMenuAction::showSettings)});
        },
        [](StatusMenuAction) {});

    Q_EMIT item.tray().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(item.menu().isVisible());
    EXPECT_EQ(openings, 1);
    EXPECT_THAT(lines(item.menu()), ElementsAre("Settings…"));
    item.menu().hide();
}

TEST(TrayStatusItem, KeepsTheWantedVisibilityWithoutATray) {
    TrayStatusItem item;
    item.setVisible(true);
    EXPECT_TRUE(item.isVisible());
    item.setVisible(false);
    EXPECT_FALSE(item.isVisible());
    EXPECT_FALSE(item.tray().isVisible());
}

} // namespace
} // namespace kestrova::ui
