#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"

#include <QListView>
#include <memory>
#include <unicode/calendar.h>

namespace kestrova::uitest {
namespace {

struct DesktopPickers : DesktopProgramRig {
    /// Waits for a picker's panel, types `text` into its field once Mail's content is in, and
    /// presses Return.
    void pickIn(const QString& text) {
        ASSERT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() != nullptr; }, 10'000));
        ui::KeyPanel& panel = *shown<ui::KeyPanel>();
        auto* field = panel.findChild<ui::FieldLineEdit*>();
        ASSERT_NE(field, nullptr);
        // Mail's content is in once the list has rows.
        const auto* list = panel.findChild<QListView*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount() > 0; }, 10'000));
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() == nullptr; }, 10'000));
    }
    /// When Mail is to bring `id` back, once it holds a date for it.
    std::optional<double> remindAt(const std::string& id) {
        const sim::MailState state = program.simulated().mail.model().state();
        return state.message(id)->remindAt;
    }
    sim::MailboxPath shownMailbox() {
        const sim::MailState state = program.simulated().mail.model().state();
        return std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content).shownMailbox;
    }
    /// The selected message, once Mail has selected one again.
    std::string selected() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !selection().empty(); }, 10'000));
        return selection().empty() ? "" : selection().front();
    }
};

TEST_F(DesktopPickers, CommandKOpensThePalettePanelWhosePickTheEngineCarriesOut) {
    showAndWaitUntilReady();

    // The palette: ⌘K, then a Command by name.
    const std::string first = selected();
    const sim::MailboxPath firstFrom = mailboxOf(first);
    type(Qt::Key_K, Qt::ControlModifier);
    pickIn("archive");
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailboxOf(first) != firstFrom; }, 10'000));
    EXPECT_EQ(mailboxOf(first).back(), "Archive");

    EXPECT_FALSE(program.delegate().pickers()->isPresented());
}

TEST_F(DesktopPickers, MoveToListsMailsMailboxesAndMovesTheMessageToThePickedOne) {
    showAndWaitUntilReady();
    const std::string first = selected();
    type(Qt::Key_V);
    pickIn("clients");
    EXPECT_TRUE(QTest::qWaitFor([&] { return mailboxOf(first).back() == "Clients"; }, 10'000));
}

TEST_F(DesktopPickers, ATypedSnoozeTimeIsWrittenIntoMailsRemindMeSheetAndScheduled) {
    showAndWaitUntilReady();
    const std::string first = selected();
    type(Qt::Key_B);
    pickIn("tomorrow 9am");

    // Tomorrow at 09:00 on the machine's own calendar, as the picker reads the phrase.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    ASSERT_TRUE(U_SUCCESS(status));
    calendar->add(UCAL_DATE, 1, status);
    calendar->set(UCAL_HOUR_OF_DAY, 9);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    const double nineTomorrow = calendar->getTime(status) / 1000;
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_TRUE(QTest::qWaitFor([&] { return remindAt(first).has_value(); }, 10'000));
    EXPECT_EQ(remindAt(first), nineTomorrow);
}

TEST_F(DesktopPickers, GoToMailboxListsMailsMailboxesAndShowsThePickedOne) {
    showAndWaitUntilReady();
    type(Qt::Key_G);
    type(Qt::Key_L);
    pickIn("clients");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return shownMailbox() == sim::MailboxPath{"Work", "Clients"};
        },
        10'000));
}

} // namespace
} // namespace kestrova::uitest
