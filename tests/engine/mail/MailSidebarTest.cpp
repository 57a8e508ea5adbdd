/*
 * Checks how Mail's sidebar is found, read, expanded and selected through accessibility calls on a
 * simulated Mail. A test first shows a scenario, then finds the outline and reads its rows, and
 * passes single elements on to expand or select. The caller kind decides how strict the search is
 * and how much of each row is read, and it also decides whether rows read before time ran out are
 * kept. Selecting is judged by what the row reports afterwards, with one style stricter than the
 * other.
 */
#include "engine/mail/MailSidebar.hpp"

#include "core/mail/MailboxSidebar.hpp"
#include "engine/accessibility/AX.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/core/mail/MailboxSidebarPrinting.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

using MailSidebar::Caller;
using MailSidebar::Found;
using MailSidebar::SelectStyle;

constexpr AbsoluteTime sidebarNoDeadline = AbsoluteTime::never();

/// A simulated Mail whose sidebar the tests read.
struct SidebarTest : ::testing::Test {
    // Kept in building order, so that the mail is destroyed before the fake it lives in.
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    std::unique_ptr<sim::SimulatedMail> mail;

    // Has to run before find, outline or rows, since mail is null until then.
    void show(const sim::MailScenario& scenario) {
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario);
    }

    Found find(Caller caller, AbsoluteTime deadline = sidebarNoDeadline) {
        return MailSidebar::find(fake, scheduler, mail->pid(), caller, deadline);
    }

    // GoogleTest's ASSERT macros cannot be used in a function that returns a value. If no outline
    // was found, std::get throws and ends the test in place of returning a wrong element.
    platform::AXElement outline() {
        const Found found = find(Caller::mailboxList);
        EXPECT_TRUE(std::holds_alternative<Found::Outline>(found.value));
        return std::get<Found::Outline>(found.value).outline;
    }

    // Finds the outline anew and reads without a deadline. A failed read is reported and gives
    // empty rows, so tests that index into them check the size first or use at().
    MailSidebar::Rows rows(Caller caller) {
        const auto read = MailSidebar::rows(fake, scheduler, outline(), sidebarNoDeadline, caller);
        EXPECT_TRUE(read);
        return read.value_or(MailSidebar::Rows{});
    }

    sim::FakeAXNodeId nodeOf(const platform::AXElement& element) { return *fake.nodeOf(element); }

    AbsoluteTime now() const { return scheduler.now(); }
};

TEST_F(SidebarTest, FindsTheSidebarAndTellsAHiddenOne) {
    show(sim::MailScenario::defaultMail());
    for (const Caller caller : {Caller::namedGoTo, Caller::mailboxList}) {
        EXPECT_TRUE(std::holds_alternative<Found::Outline>(find(caller).value));
    }
    const sim::FakeAXNodeId outlineNode = nodeOf(outline());
    // A mailbox list accepts an outline whose size is unknown; a go-to by name needs the size and
    // treats the outline as hidden.
    fake.removeAttribute(outlineNode, "AXSize");
    EXPECT_TRUE(std::holds_alternative<Found::Outline>(find(Caller::mailboxList).value));
    EXPECT_EQ(find(Caller::namedGoTo), Found{Found::Hidden{}}) << "unreadable size";

    // Changes the role and leaves the identifier, so only the role check can reject the outline.
    fake.setAttribute(outlineNode, "AXRole", "AXTable");
    EXPECT_EQ(find(Caller::mailboxList), Found{Found::NotFound{}})
        << "the identifier alone is not the sidebar";
    // A deadline equal to the present has already passed, and TimedOut wins over the NotFound just
    // seen in the same tree.
    EXPECT_EQ(find(Caller::mailboxList, now()), Found{Found::TimedOut{}});
}

TEST_F(SidebarTest, ASidebarDraggedShutIsHidden) {
    show(sim::MailScenario::defaultMail().collapsedSidebar());
    for (const Caller caller : {Caller::namedGoTo, Caller::mailboxList}) {
        EXPECT_EQ(find(caller), Found{Found::Hidden{}});
        EXPECT_EQ(find(caller, now()), Found{Found::TimedOut{}}) << "once the deadline has passed";
    }
}

TEST_F(SidebarTest, ReadsRowsForEachCaller) {
    show(sim::MailScenario::defaultMail());
    const MailSidebar::Rows full = rows(Caller::mailboxList);
    ASSERT_FALSE(full.rows.empty());
    EXPECT_EQ(full.rows.size(), full.elements.size());
    EXPECT_EQ(full.rows.front().level, 0);
    // Exactly one row is selected in the default scenario; the selection test relies on there
    // being one.
    EXPECT_EQ(std::count_if(full.rows.begin(), full.rows.end(), [](const auto& row) { return row.selected; }),
              1);
    EXPECT_TRUE(MailboxSidebar::paths(full.rows)) << "levels form a tree";

    // The go-to by name sees the same rows in the same order, but with nothing filled in besides
    // the name.
    const MailSidebar::Rows names = rows(Caller::namedGoTo);
    ASSERT_EQ(names.rows.size(), full.rows.size());
    for (std::size_t index = 0; index < names.rows.size(); ++index) {
        EXPECT_EQ(names.rows[index], sidebarRow(full.rows[index].name, std::nullopt)) << "names only";
    }
}

// A list with rows missing would be wrong for a mailbox list, so it gets nullopt. A go-to by name
// can still use the rows it has.
TEST_F(SidebarTest, RowReadsThatRunOutOfTimeKeepRowsOnlyForGoToByName) {
    show(sim::MailScenario::defaultMail());
    // The outline and the full count are fetched before the latency is set, while replies still
    // come at once.
    const platform::AXElement sidebar = outline();
    const std::size_t count = rows(Caller::mailboxList).rows.size();
    // At 0.2 s per reply, the 1 s deadline leaves room for about five replies and the built-in 2 s
    // for about ten, too few for all rows.
    fake.setLatency(mail->pid(), 0.2);
    const AbsoluteTime deadline = now() + Duration::seconds(1);
    EXPECT_EQ(MailSidebar::rows(fake, scheduler, sidebar, deadline, Caller::mailboxList), std::nullopt);
    const auto partial = MailSidebar::rows(fake, scheduler, sidebar, sidebarNoDeadline, Caller::namedGoTo);
    ASSERT_TRUE(partial);
    EXPECT_LT(partial->rows.size(), count) << "a go-to by name stops 2 s after it starts";
    // Rows and elements stay in step even when the read is cut short, so an index is valid in
    // both.
    EXPECT_EQ(partial->rows.size(), partial->elements.size());
}

TEST_F(SidebarTest, TellsTheSelectedRowAndItsParent) {
    show(sim::MailScenario::defaultMail());
    const auto names = MailSidebar::selectedRowNames(fake, scheduler, mail->pid());
    ASSERT_TRUE(names);
    // inbox() is a path, so its last part is the selected row and its first part the parent.
    EXPECT_EQ(names->row, sim::MailScenario::inbox().back());
    EXPECT_EQ(names->parent, sim::MailScenario::inbox().front());
}

// Setting AXDisclosing on the row is tried first, then pressing a triangle found below it; false
// means that neither worked. The small tree is built by hand so that each way can be switched on
// separately.
TEST_F(SidebarTest, ExpandsByDisclosureOrByTheTriangleBelowTheRow) {
    // A row whose triangle sits inside its cell, as the search for it expects.
    const sim::FakeAXNodeId app = fake.addApplication(77);
    const sim::FakeAXNodeId row = fake.addChild(app, {{"AXRole", "AXRow"}});
    const sim::FakeAXNodeId cell = fake.addChild(row, {{"AXRole", "AXCell"}});
    fake.addChild(cell, {{"AXRole", "AXStaticText"}});
    const sim::FakeAXNodeId triangle = fake.addChild(cell, {{"AXRole", "AXDisclosureTriangle"}});
    EXPECT_FALSE(MailSidebar::expand(fake, fake.element(row))) << "neither settable nor pressable";

    int presses = 0;
    // Makes the triangle pressable while the row still has no setter, so the press is the only way
    // left.
    fake.setAction(triangle, "AXPress", [&] {
        ++presses;
        return platform::AXErrorCode::success;
    });
    EXPECT_TRUE(MailSidebar::expand(fake, fake.element(row)));
    EXPECT_EQ(presses, 1);

    bool disclosed = false;
    // Records whether the value written was true, since a setter that merely succeeds would not
    // show that the row was opened.
    fake.setSetter(row, "AXDisclosing", [&](const platform::AXValue& value) {
        disclosed = value == platform::AXValue(true);
        return platform::AXErrorCode::success;
    });
    EXPECT_TRUE(MailSidebar::expand(fake, fake.element(row)));
    EXPECT_TRUE(disclosed);
    EXPECT_EQ(presses, 1) << "the triangle is only the second way";
}

TEST_F(SidebarTest, SelectsAndConfirmsInEitherStyle) {
    show(sim::MailScenario::defaultMail());
    const MailSidebar::Rows read = rows(Caller::mailboxList);
    // The index of the one selected row; if there were none, it would equal the size and at()
    // below would throw.
    const auto selectedAt = static_cast<std::size_t>(
        std::find_if(read.rows.begin(), read.rows.end(), [](const auto& row) { return row.selected; }) -
        read.rows.begin());
    const platform::AXElement selected = read.elements.at(selectedAt);
    // Any row but the selected one: row 0, or row 1 when row 0 is the selected one.
    const platform::AXElement other = read.elements.at(selectedAt == 0 ? 1 : 0);
    const platform::AXElement sidebar = outline();
    // Reports success without changing anything, so a select that trusted the write alone would
    // wrongly return true.
    const auto accept = [](const platform::AXValue&) { return platform::AXErrorCode::success; };

    EXPECT_FALSE(MailSidebar::select(fake, other, sidebar, SelectStyle::rowFirst))
        << "nothing can be written";

    // Now the outline takes the write, but the row's AXSelected still reads false, so both styles
    // refuse.
    fake.setSetter(nodeOf(sidebar), "AXSelectedRows", accept);
    EXPECT_FALSE(MailSidebar::select(fake, other, sidebar, SelectStyle::rowFirst)) << "the row reports false";
    EXPECT_FALSE(MailSidebar::select(fake, other, sidebar, SelectStyle::outlineFirst)) << "not confirmed";
    // This row already reads as selected, so the same empty write is confirmed.
    EXPECT_TRUE(MailSidebar::select(fake, selected, sidebar, SelectStyle::outlineFirst));

    // With no report to read, rowFirst accepts the successful write and outlineFirst still wants a
    // confirmation. The row has no setter here, so rowFirst got its success through the outline.
    fake.removeAttribute(nodeOf(other), "AXSelected");
    EXPECT_TRUE(MailSidebar::select(fake, other, sidebar, SelectStyle::rowFirst))
        << "lenient without a report";
    EXPECT_FALSE(MailSidebar::select(fake, other, sidebar, SelectStyle::outlineFirst));
}

} // namespace
} // namespace kestrova
