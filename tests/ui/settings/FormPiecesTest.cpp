/*
 * Tests the small widgets that settings pages are built from, without any models behind them. They
 * share one idea: a widget reports what the user asks for, and its owner decides what is shown or
 * done.
 */
#include "ui/settings/ConfirmationDialog.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/SwitchButton.hpp"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace kestrova::ui {
namespace {

TEST(FormPiecesTest, ASwitchReportsOnlyTheUsersTogglesAndShowsWhatItIsGiven) {
    SwitchButton toggle("Enabled");
    std::vector<bool> asked;
    toggle.setOnToggle([&](bool on) { asked.push_back(on); });

    // Setting the state from code is not reported, so the list below holds only the click's
    // request to turn off.
    toggle.setOn(true);
    QTest::mouseClick(&toggle, Qt::LeftButton);

    EXPECT_EQ(asked, std::vector<bool>{false});
    // Not stored by the owner, so still on.
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggle.accessibleName(), "Enabled");
}

TEST(FormPiecesTest, PlacingItemsKeepsTheWidgetsOfKeptIdsInTheNewOrder) {
    FormSection section;
    const auto make = [](const std::string& id) { return new FormRow(id); };
    section.placeItems({"archive", "reply", "snooze"}, make);
    QWidget* reply = section.item("reply");
    reply->setFocusPolicy(Qt::StrongFocus);

    // Archive and reply keep their widgets and swap places, snooze is dropped and junk is made
    // new. Comparing pointers proves that reply was moved and not rebuilt, which would lose its
    // state.
    section.placeItems({"reply", "archive", "junk"}, make);

    EXPECT_EQ(section.item("reply"), reply);
    EXPECT_EQ(section.item("snooze"), nullptr);
    EXPECT_EQ(section.ids(), (std::vector<std::string>{"reply", "archive", "junk"}));
}

TEST(FormPiecesTest, LabelsShowMarkupAsTextAndRowsHideAnAbsentSecondLine) {
    FormRow row("<b>Archive</b>");
    row.setSecondLine("a & b");
    // Passing no text after some text has to hide the label again.
    row.setSecondLine(std::nullopt);

    EXPECT_EQ(row.titleLabel().textFormat(), Qt::PlainText);
    EXPECT_EQ(row.titleLabel().text(), "<b>Archive</b>");
    EXPECT_TRUE(row.secondLine().isHidden());
}

TEST(FormPiecesTest, OnlyTheDestructiveButtonConfirms) {
    QWidget parent;
    ConfirmationDialog dialog("Delete the Command Log?", "Delete", &parent);
    int confirmed = 0;
    dialog.setOnConfirm([&] { ++confirmed; });

    // ask has to return while the dialog is open, or the click after it would not run. Cancel and
    // reject are tried separately as two ways out without confirming.
    dialog.ask();
    dialog.button(QMessageBox::Cancel)->click();
    dialog.ask();
    dialog.reject();
    EXPECT_EQ(confirmed, 0);

    dialog.ask();
    dialog.destructiveButton()->click();
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace kestrova::ui
