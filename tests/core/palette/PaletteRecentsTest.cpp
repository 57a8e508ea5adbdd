/*
 * Exercises the short list of recently used palette items: how it grows, how it turns into stored
 * strings and how it is rebuilt from them. Items enter through add() or the constructor, leave as
 * text through stored() and come back through fromStored(). Mailbox items live in the list but
 * have no stored form, so they do not survive that trip.
 */
#include "core/palette/PaletteRecents.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

const PaletteItem archive = PaletteItem::command(Command::archive);
const PaletteItem reply = PaletteItem::command(Command::reply);
const PaletteItem undo = PaletteItem::command(Command::undo);
const PaletteItem settings = PaletteItem::action(PaletteAction::openSettings);
const PaletteItem inboxItem = PaletteItem::mailbox(MailboxEntry({"Inbox"}, {0}), MailboxPickerMode::goTo);

TEST(PaletteRecents, AddKeepsThreeNewestWithoutRepeats) {
    PaletteRecents recents;
    // After three adds the list is archive, reply, since the second archive moves to the front
    // instead of repeating. Then settings and undo go in front, and reply, now fourth, falls off.
    for (const PaletteItem& item : {archive, reply, archive, settings, undo}) {
        recents.add(item);
    }
    EXPECT_EQ(recents.items, (std::vector<PaletteItem>{undo, settings, archive}));
    // A list passed to the constructor is taken as newest first, so the cut drops its last item.
    EXPECT_EQ(PaletteRecents({archive, reply, undo, settings}).items,
              (std::vector<PaletteItem>{archive, reply, undo}));
}

TEST(PaletteRecents, StoresCommandsAndActionsButNotMailboxes) {
    PaletteRecents recents({archive, settings});
    EXPECT_EQ(recents.stored(), (std::vector<std::string>{"command.archive", "action.openSettings"}));
    EXPECT_EQ(PaletteRecents::fromStored(recents.stored()), recents);
    recents.add(inboxItem);
    // The mailbox fills one of the three places, so adding one more new item would push settings
    // out of the stored strings too.
    EXPECT_EQ(recents.items, (std::vector<PaletteItem>{inboxItem, archive, settings}));
    EXPECT_EQ(recents.stored(), (std::vector<std::string>{"command.archive", "action.openSettings"}));
}

TEST(PaletteRecents, ReadsOnlyWellFormedStoredStrings) {
    // In the malformed cases command.reply follows the bad strings, which proves that a bad string
    // is skipped by itself and reading goes on.
    const struct {
        const char* what;
        std::vector<std::string> stored;
        std::vector<PaletteItem> items;
    } cases[] = {
        {"nothing stored", {}, {}},
        {"no dot", {"commandarchive", "command.reply"}, {reply}},
        {"a leading dot", {".archive", "command.reply"}, {reply}},
        {"a trailing dot", {"command.", "command.reply"}, {reply}},
        {"only a dot", {".", "command.reply"}, {reply}},
        {"an unknown kind", {"mailbox.archive", "Command.archive", "command.reply"}, {reply}},
        {"an unknown raw value", {"command.Archive", "action.settings", "command.reply"}, {reply}},
        {"a second dot", {"command.archive.x", "action.openSettings.", "command.reply"}, {reply}},
        {"repeats keep the first",
         {"command.reply", "command.archive", "command.reply", "command.undo"},
         {reply, archive, undo}},
        {"more than three",
         {"command.reply", "command.archive", "action.openSettings", "command.undo"},
         {reply, archive, settings}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PaletteRecents::fromStored(testCase.stored).items, testCase.items) << testCase.what;
    }
}

} // namespace
} // namespace kestrova
