#include "ui/status/TrayStatusItem.hpp"

#include <QAction>
#include <QImage>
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

TEST(TrayStatusItem, OpensTheMenuAtTheIconBelowOrAboveItsBarAndInsideTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize menu(200, 150);
    static const struct {
        const char* name;
        QRect icon;
        QPoint origin;
    } cases[] = {
        {"a bar at the top", {900, 0, 24, 24}, {900, 24}},
        {"a bar at the bottom", {900, 776, 24, 24}, {900, 626}},
        {"the last icon at the right", {1260, 0, 20, 24}, {1080, 24}},
        {"on a second screen to the left", {-1000, 0, 24, 24}, {0, 24}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TrayStatusItem::menuOrigin(test.icon, menu, screen), test.origin) << test.name;
    }
}

/// The icon as a tray of `pixels` draws it.
QImage drawn(const QIcon& icon, int pixels) {
    return icon.pixmap(pixels, pixels).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(TrayStatusItem, ItsIconReadsOnLightAndDarkBarsAndLooksApartWhileKestrovaIsOff) {
    TrayStatusItem item;
    const QImage enabled = drawn(item.tray().icon(), 22);
    item.setLooksEnabled(false);
    EXPECT_FALSE(item.looksEnabled());
    const QImage disabled = drawn(item.tray().icon(), 22);
    EXPECT_NE(enabled, disabled);
    for (const QImage& image : {enabled, disabled}) {
        bool dark = false;
        bool light = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 255) {
                    dark = dark || pixel.lightnessF() < 0.55;
                    light = light || pixel.lightnessF() > 0.9;
                }
            }
        }
        EXPECT_TRUE(dark) << "nothing stands off a light bar";
        EXPECT_TRUE(light) << "nothing stands off a dark bar";
    }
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
