/*
 * Checks how the palette's rows become what its panel draws. Rows go into PaletteLines::lines,
 * which puts in the section headings; the lines then give the panel its height, and each row gives
 * its symbol and its mark for a missing key. TextRuns splits titles and mailbox paths into styled
 * pieces of plain text. The functions are called straight on values built in each test, so the
 * tests share no state and may run in any order.
 */
#include "app/pickers/PaletteLines.hpp"

#include "app/pickers/MailboxPicker.hpp"
#include "app/pickers/TextRuns.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Weight = TextRun::Weight;
using Tone = TextRun::Tone;

// The section is passed in instead of being worked out from the command, so a test can put a
// command under any heading, as it does with archive under recent. The last field, the key labels,
// is empty.
PaletteRow row(PaletteSection section, Command command) {
    return {PaletteItem::command(command), section, std::string(rawValue(command)), {}, std::nullopt, {}};
}

TEST(PaletteLines, PutAHeadingBeforeEachSection) {
    // Four rows in three sections make seven lines, because the two neighbouring commands rows
    // share one heading.
    const std::vector<PaletteRow> rows{
        row(PaletteSection::recent, Command::archive), row(PaletteSection::commands, Command::next),
        row(PaletteSection::commands, Command::previous), row(PaletteSection::actions, Command::moveTo)};
    EXPECT_EQ(
        PaletteLines::lines(rows),
        (std::vector<PaletteLine>{PaletteLine::heading(PaletteSection::recent), PaletteLine::row(rows[0]),
                                  PaletteLine::heading(PaletteSection::commands), PaletteLine::row(rows[1]),
                                  PaletteLine::row(rows[2]), PaletteLine::heading(PaletteSection::actions),
                                  PaletteLine::row(rows[3])}));
    EXPECT_TRUE(PaletteLines::lines({}).empty());
}

// The expected heights fit 32 for a row, 26 for a heading and 80 plus twice the inset around them.
// A heading and three rows at inset 10 make 80 + 20 + 26 + 96 = 222. An empty list counts as one
// row, 80 + 20 + 32 = 132. Twenty rows would need 740, so they stop at 440, the value fullHeight
// gives for the same inset.
TEST(PaletteLines, PanelHeightFollowsTheListUpToItsCap) {
    const PaletteLine heading = PaletteLine::heading(PaletteSection::commands);
    const PaletteLine command = PaletteLine::row(row(PaletteSection::commands, Command::next));
    static const struct {
        const char* name;
        std::vector<PaletteLine> lines;
        double inset;
        double height;
    } cases[] = {
        {"a heading and three rows", {heading, command, command, command}, 10, 222},
        {"no lines leave one row for the status line", {}, 10, 132},
        {"a single heading", {heading}, 10, 126},
        {"twenty rows stop at the cap", std::vector<PaletteLine>(20, command), 10, 440},
        {"a measured inset counts twice", {command}, 6, 124},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PaletteLines::panelHeight(testCase.lines, testCase.inset), testCase.height)
            << testCase.name;
    }
    EXPECT_EQ(PaletteLines::fullHeight(10), 440);
}

// Each match after the first adds 30: three make 126 + 60 = 186 and ten make 126 + 270 = 396. No
// match keeps the height of one row, and 25 matches get no more than ten.
TEST(MailboxPickerHeights, ShowOneToTenRows) {
    static const struct {
        std::size_t matches;
        double height;
    } cases[] = {{0, 126}, {1, 126}, {3, 186}, {10, 396}, {25, 396}};
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailboxPicker::panelHeight(testCase.matches, 10), testCase.height) << testCase.matches;
    }
    EXPECT_EQ(MailboxPicker::fullHeight(10), 396);
}

TEST(PaletteLines, RowsShowTheSymbolOfTheirItemAndNoKeyOnlyForCommands) {
    const MailboxEntry inbox({"Inbox"}, {0});
    static const struct {
        PaletteItem item;
        std::string_view symbol;
        bool noKey;
    } cases[] = {
        {PaletteItem::command(Command::archive), "chevron.right", true},
        {PaletteItem::mailbox(inbox, MailboxPickerMode::copyTo), "folder", false},
        {PaletteItem::action(PaletteAction::moveTo), "tray.and.arrow.down", true},
        {PaletteItem::action(PaletteAction::copyTo), "plus.square.on.square", true},
        {PaletteItem::action(PaletteAction::copyMessageLink), "link", true},
        {PaletteItem::action(PaletteAction::openSettings), "gearshape", true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PaletteLines::symbol(testCase.item), testCase.symbol);
        // With no key labels the answer depends on the item alone: commands and actions are marked
        // as having no key, a mailbox is not.
        const PaletteRow keyless{testCase.item, PaletteSection::commands, "x", {}, std::nullopt, {}};
        EXPECT_EQ(PaletteLines::showsNoKey(keyless), testCase.noKey) << testCase.symbol;
    }
    // The same command as in the first case, now with one key label, which is enough to turn the
    // mark off.
    const PaletteRow withKey{PaletteItem::command(Command::archive),
                             PaletteSection::commands,
                             "Archive",
                             {},
                             std::nullopt,
                             {KeyLabel::plain("e")}};
    EXPECT_FALSE(PaletteLines::showsNoKey(withKey));
}

// Positions count characters from 0, and neighbours of the same weight join into one run. In
// Archive, 0 and 1 give a bold "Ar" and 4 a bold "i", with regular runs between and after.
// Positions outside the title, negative ones too, are skipped, and an empty title gives no run at
// all.
TEST(TextRuns, BoldTheMatchedCharactersOfATitle) {
    static const struct {
        const char* name;
        std::string title;
        std::vector<int> positions;
        std::vector<TextRun> runs;
    } cases[] = {
        {"matched letters",
         "Archive",
         {0, 1, 4},
         {{"Ar", Weight::bold, Tone::primary},
          {"ch", Weight::regular, Tone::primary},
          {"i", Weight::bold, Tone::primary},
          {"ve", Weight::regular, Tone::primary}}},
        {"positions of a stale row past the end",
         "Archive",
         {7, 40, -1},
         {{"Archive", Weight::regular, Tone::primary}}},
        {"a character of two scalars counts once",
         "e\u0301te",
         {0, 1},
         {{"e\u0301t", Weight::bold, Tone::primary}, {"e", Weight::regular, Tone::primary}}},
        {"markup is text", "<b>x</b>", {}, {{"<b>x</b>", Weight::regular, Tone::primary}}},
        {"an empty title", "", {0}, {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(TextRuns::title(testCase.title, testCase.positions), testCase.runs) << testCase.name;
    }
}

// Each path component has its own list of positions. Parents are regular and secondary, the last
// name is medium and primary, and a matched character is bold and primary in both. Separators take
// the parents' style, so everything from "ork" to the last arrow is a single run.
TEST(TextRuns, DrawAMailboxPathWithItsNameStrongestAndMatchesInParentsBold) {
    const MailboxEntry acme({"Work", "Clients", "Acme"}, {0, 1, 2});
    static const struct {
        const char* name;
        // May hold fewer lists than the path has names: the second case gives one list for three
        // names, and its position 9 lies past the end of "Work".
        std::vector<std::vector<int>> highlights;
        std::vector<TextRun> runs;
    } cases[] = {
        {"matches in a parent and the name",
         {{0}, {}, {0, 1}},
         {{"W", Weight::bold, Tone::primary},
          {"ork  \u25B8  Clients  \u25B8  ", Weight::regular, Tone::secondary},
          {"Ac", Weight::bold, Tone::primary},
          {"me", Weight::medium, Tone::primary}}},
        {"missing lists and stale positions",
         {{9}},
         {{"Work  \u25B8  Clients  \u25B8  ", Weight::regular, Tone::secondary},
          {"Acme", Weight::medium, Tone::primary}}},
    };
    for (const auto& testCase : cases) {
        const MailboxMatch match{acme, 0, 0, testCase.highlights};
        EXPECT_EQ(TextRuns::mailboxPath(match), testCase.runs) << testCase.name;
        // Joined together, the runs must give back the whole path, whatever was highlighted.
        EXPECT_EQ(TextRuns::plainText(TextRuns::mailboxPath(match)), "Work  \u25B8  Clients  \u25B8  Acme");
    }
    const MailboxMatch markup{MailboxEntry({"<b>x</b>"}, {0}), 0, 0, {}};
    EXPECT_EQ(TextRuns::mailboxPath(markup),
              (std::vector<TextRun>{{"<b>x</b>", Weight::medium, Tone::primary}}));
}

} // namespace
} // namespace kestrova
