/*
 * Gives list models successive sets of lines and counts the signals a list would hear. The spies
 * in Heard are never cleared, so the expected numbers add up over a test. Small changes have to
 * arrive as changed, inserted or removed rows; a kept row whose height changes has to cause a full
 * reset instead.
 */
#include "ui/pickers/SnippetLineDelegate.hpp"
#include "ui/pickers/SnoozeRowDelegate.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

// The rows differ in nothing but their titles, so a changed letter stands for a changed row.
std::vector<SnoozeRow> rows(const std::vector<std::string>& titles) {
    std::vector<SnoozeRow> made;
    for (const std::string& title : titles) {
        made.push_back({SnoozeRow::Parsed{}, title, {}, 0.0, {}});
    }
    return made;
}

/// The signals a list hears from its model.
struct Heard {
    // The spies listen from here on. A test therefore creates this after the first setLines(),
    // whose own signals are not its concern.
    explicit Heard(const QAbstractItemModel& model)
        : changed(&model, &QAbstractItemModel::dataChanged),
          inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved), reset(&model, &QAbstractItemModel::modelReset) {}

    /// The first row of each change.
    std::vector<int> changedRows() const {
        std::vector<int> found;
        for (const QList<QVariant>& signal : changed) {
            found.push_back(signal.at(0).toModelIndex().row());
        }
        return found;
    }

    QSignalSpy changed;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy reset;
};

TEST(PickerListModel, TellsTheListOnlyTheRowsInViewThatAKeystrokeChanged) {
    SnoozeRowsModel model;
    model.setLines(rows({"a", "b", "c", "d", "e"}), {0, 4});
    const Heard heard(model);

    // The pair is the first and last row in view. Rows 1 and 3 change, but 3 lies past the end of
    // {0, 2}, so it is stored without a signal.
    model.setLines(rows({"a", "x", "c", "y", "e"}), {0, 2});
    EXPECT_EQ(heard.changedRows(), std::vector{1}) << "row 3 changed out of view";
    EXPECT_EQ(model.index(3).data().toString(), "y");

    // Going from five rows to three gives one removal, and row 2 turns from c to z. The 1 in the
    // expected list is left from the step before.
    model.setLines(rows({"a", "x", "z"}), {0, 4});
    EXPECT_EQ(heard.removed.count(), 1);
    EXPECT_EQ(heard.changedRows(), (std::vector{1, 2}));
    model.setLines(rows({"a", "x", "z", "w"}), {0, 4});
    EXPECT_EQ(heard.inserted.count(), 1);
    EXPECT_EQ(heard.changedRows(), (std::vector{1, 2})) << "the kept rows stayed";
    EXPECT_EQ(heard.reset.count(), 0);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST(PickerListModel, LaysEveryRowOutAgainWhenAKeptRowChangesHeight) {
    SnippetLinesModel model;
    const Snippet thanks{
        .id = "thanks", .name = "Thanks", .subject = "", .body = "", .created = 0, .stamp = {}};
    const SnippetRow row{thanks, SnippetSection::snippets, {}, std::nullopt};
    model.setLines({SnippetLine::heading(SnippetSection::snippets), SnippetLine::row(row)}, {0, 1});
    const Heard heard(model);

    // Row 0 turns from a heading into a snippet while the count stays at two. A changed-row signal
    // would not make the list measure its lines again.
    model.setLines({SnippetLine::row(row), SnippetLine::row(row)}, {0, 1});
    EXPECT_EQ(heard.reset.count(), 1);
    EXPECT_TRUE(heard.changedRows().empty());
}

} // namespace
} // namespace kestrova::ui
