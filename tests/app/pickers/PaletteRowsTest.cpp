/*
 * Compares a palette list that makes its lines by index with the same list built whole. For each
 * query, PaletteLines::lines gives the expected lines, and PaletteRows has to agree on size,
 * headings, items, lookups and first row.
 */
#include "app/pickers/PaletteRows.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

const MailboxEntry inboxRow({"Inbox"}, {0});
const MailboxEntry acmeRow({"Work", "Clients", "Acme"}, {1, 0, 0});
const MailboxEntry receipts({"Work", "Receipts"}, {1, 1});

// Made by index, the lines are exactly those of every row made at once, asked for in any order;
// each row's item is found at its own line, since no item shows twice.
TEST(PaletteRows, AgreeWithEveryRowMadeAtOnce) {
    // Receipts and Trash are recents that also belong to a later section, so a repeated item would
    // make find miss one of its lines.
    const auto palette = std::make_shared<const CommandPalette>(
        EffectiveKeymap::gmail(), nullptr, std::vector<MailboxEntry>{inboxRow, acmeRow, receipts},
        std::vector<MailboxEntry>{acmeRow, receipts},
        std::vector<PaletteItem>{PaletteItem::mailbox(receipts, MailboxPickerMode::goTo),
                                 PaletteItem::command(Command::trash)});
    static const char* const queries[] = {
        "", "   ", "e", "arch", "gi", "inb", "move ac", "co rec", "clients", "zzqxj",
    };
    for (const char* query : queries) {
        const std::vector<PaletteLine> expected = PaletteLines::lines(palette->rows(query));
        const PaletteRows lines(palette, query);
        ASSERT_EQ(lines.size(), expected.size()) << query;
        std::vector<int> rowLines;
        // Runs from the last line to the first, so each line has to come out right before those
        // above it are asked for. The index is tested before it drops, so an empty list ends the
        // loop at once.
        for (std::size_t line = expected.size(); line-- > 0;) {
            const PaletteRow* row = expected[line].asRow();
            EXPECT_EQ(lines.isHeading(line), row == nullptr) << query << " line " << line;
            // item gives a null pointer for a heading. Both sides become optionals, so that items
            // are compared by value and not by address.
            EXPECT_EQ(lines.item(line) ? std::optional(*lines.item(line)) : std::nullopt,
                      row ? std::optional(row->item) : std::nullopt)
                << query << " line " << line;
            EXPECT_EQ(lines[line], expected[line]) << query << " line " << line;
            if (row) {
                // Put in at the front because the loop runs backwards, which keeps the list
                // ascending.
                rowLines.insert(rowLines.begin(), static_cast<int>(line));
                EXPECT_EQ(lines.find(row->item), static_cast<int>(line)) << query << " line " << line;
            }
        }
        EXPECT_EQ(lines.rowLines(), rowLines) << query;
        EXPECT_EQ(lines.firstRow(), rowLines.empty() ? std::nullopt : std::optional(rowLines.front()))
            << query;
    }
    EXPECT_EQ(PaletteRows(palette, "zzqxj").find(PaletteItem::command(Command::archive)), std::nullopt);
}

} // namespace
} // namespace kestrova
