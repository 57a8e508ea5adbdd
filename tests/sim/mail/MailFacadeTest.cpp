/*
 * Builds a simulated Mail on a fake accessibility tree, reads the tree through AX calls and
 * compares what comes back with the expected roles, identifiers, values and element identities.
 * Changes go in through a scenario before Mail is built, or through the model, an action or a
 * second thread while it runs. Tests on the plain fixture build a new fake and Mail for each table
 * entry, while those on the derived fixture share one default Mail for the length of a test.
 * Element handles are often kept across a change on purpose, since whether an old handle still
 * answers is part of what is checked.
 */
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/sim/AXRevisions.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace kestrova::sim {
namespace {

using platform::AXElement;
using platform::AXValue;
using ::testing::ElementsAre;
namespace code = platform::AXErrorCode;

// Gives nothing both when the attribute is absent and when it holds something other than text. A
// failure thrown by the attribute read, as for an element that has left the tree, passes through
// to the caller.
std::optional<std::string> stringOf(platform::Accessibility& ax, const AXElement& element,
                                    const std::string& name) {
    const auto value = AX::attribute(ax, element, name);
    // The cast gives a null pointer on a type mismatch, and the text is copied out on the next
    // line while value is still alive.
    const auto* text = value ? value->as<std::string>() : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

// Follows the same rules as stringOf, for attributes that point to another element. Tests that
// dereference the result at once rely on their scenario having that element.
std::optional<AXElement> elementOf(platform::Accessibility& ax, const AXElement& element,
                                   const std::string& name) {
    const auto value = AX::attribute(ax, element, name);
    const auto* found = value ? value->as<AXElement>() : nullptr;
    return found ? std::optional(*found) : std::nullopt;
}

/// What the focus reader needs to name a focus state, read as it reads it.
struct FocusView {
    std::string role{};
    std::string subrole{};
    std::string identifier{};
    /// Ancestor roles up to the window, nearest first.
    std::vector<std::string> ancestors{};
    // Stays false when the parent chain ends without meeting the element's AXWindow, as for an
    // open menu, whose chain ends at the application.
    bool reachedWindow = false;
    std::string windowSubrole{};
    // False when the application's focused window is a different one from the window holding the
    // focused element.
    bool focusedWindowIsItsWindow = false;
    /// Roles of the window's sheets and popovers, and whether it holds the subject field.
    std::vector<std::string> overlays{};
    bool subjectField = false;
    // Compares every member, so an expected view that leaves out its trailing fields still asserts
    // that they are empty or false.
    bool operator==(const FocusView&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FocusView. Without it a failed comparison would not show the fields by name.
void PrintTo(const FocusView& view, std::ostream* out) {
    *out << view.role << "/" << view.subrole << "/" << view.identifier << " in " << view.windowSubrole
         << " ancestors " << ::testing::PrintToString(view.ancestors) << " reached " << view.reachedWindow
         << " front " << view.focusedWindowIsItsWindow << " overlays "
         << ::testing::PrintToString(view.overlays) << " subject " << view.subjectField;
}

/// Nothing when Mail is not the application that owns keyboard focus or names no focused element.
std::optional<FocusView> readFocus(FakeAX& ax, std::int32_t pid) {
    // Comes before any read of the application's own attributes, so an element that Mail still
    // names as focused does not count while another process owns the keyboard.
    if (AX::keyboardFocusOwnerPid(ax, Duration::seconds(0.5)) != pid) {
        return std::nullopt;
    }
    const AXElement app = ax.createApplication(pid);
    const auto focused = elementOf(ax, app, "AXFocusedUIElement");
    if (!focused) {
        return std::nullopt;
    }
    FocusView view;
    view.role = stringOf(ax, *focused, "AXRole").value_or("");
    view.subrole = stringOf(ax, *focused, "AXSubrole").value_or("");
    view.identifier = stringOf(ax, *focused, "AXIdentifier").value_or("");
    const auto window = elementOf(ax, *focused, "AXWindow");
    // Climbs by AXParent until it meets the window or an element without a parent. With no window
    // it records the whole chain, which for the open menu is menu bar item, menu bar, application.
    for (auto ancestor = elementOf(ax, *focused, "AXParent"); ancestor;
         ancestor = elementOf(ax, *ancestor, "AXParent")) {
        // Tested before the role is recorded, so the window itself is not among the ancestors. The
        // compose body sits directly in its window and so gives an empty list with reachedWindow
        // true.
        if (window && *ancestor == *window) {
            view.reachedWindow = true;
            break;
        }
        view.ancestors.push_back(stringOf(ax, *ancestor, "AXRole").value_or(""));
    }
    // Leaves the window fields at their defaults. Going on would also compare two empty optionals
    // if the application had no focused window, and wrongly report a match.
    if (!window) {
        return view;
    }
    view.windowSubrole = stringOf(ax, *window, "AXSubrole").value_or("");
    // Compares optionals: window holds an element here, so a missing focused window counts as
    // unequal and gives false.
    view.focusedWindowIsItsWindow = elementOf(ax, app, "AXFocusedWindow") == window;
    for (const AXElement& child : AX::children(ax, *window, 200, true)) {
        const std::string role = stringOf(ax, child, "AXRole").value_or("");
        if (role == "AXSheet" || role == "AXPopover") {
            view.overlays.push_back(role);
        }
        // Once true it stays true for the remaining children. A child without an identifier
        // compares unequal to the text.
        view.subjectField = view.subjectField || stringOf(ax, child, "AXIdentifier") == "Mail.subjectField";
    }
    return view;
}

struct MailFacadeTest : ::testing::Test {
    // Lives in the base fixture so that it is constructed before, and destroyed after, the fake
    // that a derived fixture builds on it.
    SimScheduler scheduler;
};

struct FocusCase {
    std::string name;
    // Edits the scenario before Mail is built from it, so these cases check the tree as first
    // built and not an update to a running one.
    std::function<void(MailScenario&)> arrange;
    // An empty value means that readFocus must return nothing.
    std::optional<FocusView> expected;
};

// Nearest first and without the window, for the cases whose focus rests in the message list.
const std::vector<std::string> listAncestors{"AXScrollArea", "AXSplitGroup"};

TEST_F(MailFacadeTest, EachFocusStateShowsWhatNamesIt) {
    // The expected views are filled by position, so a new or moved field in FocusView shifts the
    // meaning of the values here. The overlay cases keep focus in the message list and differ from
    // the first case only in overlays. A plain sheet and Remind Me give equal views, so these
    // fields alone cannot tell them apart.
    const std::vector<FocusCase> cases{
        {"message list", [](MailScenario&) {},
         FocusView{"AXTable", "", "Mail.messageList", listAncestors, true, "AXStandardWindow", true}},
        {"search field", [](MailScenario& mail) { mail.focus(MailWindowFocus::searchField); },
         FocusView{"AXTextField",
                   "AXSearchField",
                   "Mail.searchField",
                   {"AXToolbar"},
                   true,
                   "AXStandardWindow",
                   true}},
        {"sidebar", [](MailScenario& mail) { mail.focus(MailWindowFocus::sidebar); },
         FocusView{"AXRow",
                   "AXOutlineRow",
                   "",
                   {"AXOutline", "AXScrollArea", "AXSplitGroup"},
                   true,
                   "AXStandardWindow",
                   true}},
        {"reading pane", [](MailScenario& mail) { mail.focus(MailWindowFocus::message); },
         FocusView{
             "AXWebArea", "", "", {"AXGroup", "AXGroup", "AXSplitGroup"}, true, "AXStandardWindow", true}},
        {"message window", [](MailScenario& mail) { mail.messageWindow(); },
         FocusView{"AXWebArea", "", "", {"AXGroup", "AXGroup"}, true, "AXStandardWindow", true}},
        {"compose body", [](MailScenario& mail) { mail.composeWindow(); },
         FocusView{"AXWebArea", "", "", {}, true, "AXStandardWindow", true, {}, true}},
        {"compose subject", [](MailScenario& mail) { mail.composeWindow(MailWindowFocus::subjectField); },
         FocusView{"AXTextField", "", "Mail.subjectField", {}, true, "AXStandardWindow", true, {}, true}},
        {"sheet", [](MailScenario& mail) { mail.overlay(MailOverlay::sheet); },
         FocusView{
             "AXTable", "", "Mail.messageList", listAncestors, true, "AXStandardWindow", true, {"AXSheet"}}},
        {"popover", [](MailScenario& mail) { mail.overlay(MailOverlay::popover); },
         FocusView{"AXTable",
                   "",
                   "Mail.messageList",
                   listAncestors,
                   true,
                   "AXStandardWindow",
                   true,
                   {"AXPopover"}}},
        {"Remind Me", [](MailScenario& mail) { mail.overlay(MailOverlay::remindMe); },
         FocusView{
             "AXTable", "", "Mail.messageList", listAncestors, true, "AXStandardWindow", true, {"AXSheet"}}},
        {"dialog", [](MailScenario& mail) { mail.dialog(); },
         FocusView{"AXButton", "", "", {}, true, "AXDialog", true}},
        {"another window", [](MailScenario& mail) { mail.anotherWindow(); },
         FocusView{"AXTable", "", "Mail.messageList", listAncestors, true, "AXStandardWindow", false}},
        {"open menu", [](MailScenario& mail) { mail.openMenu("Mail.menuBar.messageMenu"); },
         FocusView{"AXMenu", "", "", {"AXMenuBarItem", "AXMenuBar", "AXApplication"}, false, ""}},
        {"another application", [](MailScenario& mail) { mail.anotherApplication(); }, std::nullopt},
    };
    for (const FocusCase& focusCase : cases) {
        SCOPED_TRACE(focusCase.name);
        // Made afresh for each case because arrange changes it; a shared scenario would carry one
        // case's focus or overlay into the next.
        MailScenario scenario = MailScenario::defaultMail();
        focusCase.arrange(scenario);
        FakeAX fake{scheduler};
        SimulatedMail mail(fake, scenario);
        EXPECT_EQ(readFocus(fake, mail.pid()), focusCase.expected);
    }
}

// Members are initialised in the order declared: mail needs fake, and app needs both. Changing the
// order would use a member before it is constructed.
struct DefaultMailTest : MailFacadeTest {
    FakeAX fake{scheduler};
    SimulatedMail mail{fake, MailScenario::defaultMail()};
    AXElement app = fake.createApplication(mail.pid());
};

TEST_F(DefaultMailTest, ARowKeepsItsIdentityUntilItLeaves) {
    const AXElement table = *elementOf(fake, app, "AXFocusedUIElement");
    ASSERT_EQ(stringOf(fake, table, "AXIdentifier"), "Mail.messageList");
    const auto selected = AX::elements(fake, table, "AXSelectedRows", 50);
    ASSERT_EQ(selected.size(), 1u);
    const auto rows = AX::elements(fake, table, "AXRows", 50);
    ASSERT_FALSE(rows.empty());
    // The same row reached through two attributes must compare equal, which lets the later checks
    // follow it by the selected handle.
    EXPECT_EQ(rows.front(), selected.front());

    // Another message arriving leaves the row as it was, one place lower.
    mail.model().addMessage({.messageId = "<new@home.example>",
                             .sender = "Fay",
                             .subject = "Hello",
                             .date = 2'000'000'000,
                             .mailbox = MailScenario::inbox()});
    const auto after = AX::elements(fake, table, "AXRows", 50);
    ASSERT_EQ(after.size(), rows.size() + 1);
    // The handle dates from before the arrival, so a match means the row was kept and not rebuilt.
    // AXIndex counts from 0: the row was at 0 and is now at 1.
    EXPECT_EQ(after.at(1), selected.front());
    EXPECT_EQ(AX::attribute(fake, selected.front(), "AXIndex"), AXValue(1));

    // Removes the message behind the selected row, which is why the handle must fail and the
    // selection must end up empty instead of moving to a neighbour.
    mail.model().removeMessage("<plan-3@home.example>");
    // Written as try and catch because the error code matters as well as the throw. The line after
    // the read is reached only if the old handle still answers.
    try {
        AX::attribute(fake, selected.front(), "AXRole");
        ADD_FAILURE() << "a row that left still answers";
    } catch (const AXFailure& failure) {
        EXPECT_EQ(failure.code, code::invalidUIElement);
    }
    EXPECT_TRUE(AX::elements(fake, table, "AXSelectedRows", 50).empty());
    // One message came and one left, so the count is back at its starting value.
    EXPECT_EQ(AX::elements(fake, table, "AXRows", 50).size(), rows.size());
}

// Takes a snapshot of revisions on either side of a change and sorts the nodes of the first one: a
// different revision means changed, absence from the second means gone. Nodes that appear only in
// the second are not compared.
TEST_F(DefaultMailTest, AChangeGivesAnewOnlyTheElementsItChanged) {
    MailWrites writes{mail, fake, scheduler};
    const std::string row = "w1/row/<news@club.example>";
    struct Case {
        std::string name;
        std::function<void()> change;
        // Node keys, turned into ids before the change runs. Marking a row read changes its status
        // view, which loses the unread child, and leaves the row above it alone.
        std::set<std::string> changed;
        std::set<std::string> gone;
    };
    const std::vector<Case> cases{
        {"a row read",
         [&] { mail.model().setRead("<news@club.example>", true); },
         {row + "/view/status"},
         {row + "/view/status/unread"}},
        {"a scroll to a row in view",
         [&] {
             // A failed assertion here returns from the lambda only; the comparison of snapshots
             // still runs.
             ASSERT_EQ(fake.performAction(fake.element(*mail.facade().node(row)), "AXScrollToVisible"),
                       code::success);
             // Runs what the action has left on the scheduler, so that its effects fall between
             // the two snapshots.
             scheduler.runUntilIdle();
         },
         {},
         {}},
    };
    // The cases share one Mail, so the scroll starts from the state in which the row is already
    // read. Each case takes its own first snapshot and is not affected by the earlier change.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto nodesOf = [&](const std::set<std::string>& keys) {
            std::set<FakeAXNodeId> nodes;
            for (const std::string& key : keys) {
                // An unknown key becomes 0 and is not dropped, so a mistyped key stays in the
                // expected set and does not quietly shrink it.
                nodes.insert(mail.facade().node(key).value_or(0));
            }
            return nodes;
        };
        // Both sets are resolved before the change, while the nodes it will remove can still be
        // looked up.
        const std::set<FakeAXNodeId> changed = nodesOf(test.changed);
        const std::set<FakeAXNodeId> gone = nodesOf(test.gone);
        const auto before = fixtures::revisionsBelow(fake, app);
        test.change();
        const auto after = fixtures::revisionsBelow(fake, app);
        std::set<FakeAXNodeId> changedNow;
        std::set<FakeAXNodeId> goneNow;
        for (const auto& [node, revision] : before) {
            const auto found = after.find(node);
            if (found == after.end()) {
                goneNow.insert(node);
            } else if (found->second != revision) {
                changedNow.insert(node);
            }
        }
        // The sets must match exactly, so one extra changed node fails too. For the scroll to a
        // row in view both sets are empty, meaning that nothing may change.
        EXPECT_EQ(changedNow, changed) << "every other element stays as it was";
        EXPECT_EQ(goneNow, gone);
    }
}

TEST_F(DefaultMailTest, AClosedWindowIsGoneAndANewOneIsAnotherElement) {
    const AXElement viewer = *elementOf(fake, app, "AXFocusedWindow");
    const MailWindowId compose = mail.model().openWindow(
        {.content = MailCompose{.subject = "Hi"}, .focus = MailWindowFocus::subjectField});
    const auto windows = AX::elements(fake, app, "AXWindows", 20);
    ASSERT_EQ(windows.size(), 2u);
    // The new window opens in front, which moves the viewer from place 0 to place 1 with the same
    // identity.
    EXPECT_EQ(windows.at(1), viewer);
    const AXElement subject = *elementOf(fake, app, "AXFocusedUIElement");
    EXPECT_EQ(elementOf(fake, subject, "AXWindow"), windows.front());

    mail.model().closeWindow(compose);
    // Closing a window ends the elements inside it as well; the subject field's old handle must
    // throw.
    EXPECT_THROW(AX::attribute(fake, subject, "AXRole"), AXFailure);
    EXPECT_THAT(AX::elements(fake, app, "AXWindows", 20), ElementsAre(viewer));
    mail.model().openWindow({.content = MailCompose{.subject = "Hi"}});
    // The content is the same as before, but the old front handle must not match: a window's
    // identity does not come from what it shows.
    EXPECT_NE(AX::elements(fake, app, "AXWindows", 20).front(), windows.front());
}

TEST_F(DefaultMailTest, RowsCarryTheLabelsTheRowReadersWalkFor) {
    const AXElement table = *elementOf(fake, app, "AXFocusedUIElement");
    const AXElement row = AX::elements(fake, table, "AXSelectedRows", 50).front();
    const AXBudget budget =
        AXBudget::starting(scheduler, Duration::seconds(1), Duration::seconds(0.5), Duration::seconds(0.005));
    // The walks fill these two: found takes the identifiers met, values the text read for them.
    // The unread marker is checked in found alone.
    std::set<std::string> found;
    std::map<std::string, std::string> values;
    AX::collectValues(fake, row,
                      {"Mail.messageList.cell.view.addressLabel", "Mail.messageList.cell.view.subjectLabel",
                       "Mail.messageView.unread", "mailbox"},
                      6, 50, budget, found, values);
    // Indexing the map gives an empty string for a label that was not met, so a missing label
    // shows up as a failed comparison.
    EXPECT_EQ(values["Mail.messageList.cell.view.addressLabel"], "Ada Byron");
    EXPECT_EQ(values["Mail.messageList.cell.view.subjectLabel"], "Re: Holiday plans");
    EXPECT_EQ(values["mailbox"], "Inbox – Home");
    EXPECT_TRUE(found.contains("Mail.messageView.unread"));

    mail.model().setRead("<plan-3@home.example>", true);
    // Empties the result of the first walk, which holds the unread marker that must now be absent.
    found.clear();
    // The status stack is asked for along with the marker so that the result cannot be empty:
    // finding the stack alone shows that the walk got that far and the marker is gone.
    AX::collectIdentifiers(fake, row, {"Mail.messageView.unread", "Mail.messageList.cell.view.statusStack"},
                           6, 50, budget, found);
    EXPECT_THAT(found, ElementsAre("Mail.messageList.cell.view.statusStack"));
}

TEST_F(DefaultMailTest, TheReadingPaneShowsTheSelectedMessagesConversationNewestFirst) {
    // Looks the pane up again on each call, because the selection changes between calls. A missing
    // pane gives an empty list, which fails the expectations below.
    const auto paneViews = [&] {
        std::vector<std::string> views;
        const auto pane = mail.facade().node("w1/pane");
        for (const AXElement& view :
             pane ? AX::children(fake, fake.element(*pane), 50, true) : std::vector<AXElement>{}) {
            EXPECT_EQ(stringOf(fake, view, "AXIdentifier"), "message_view");
            const auto web = AX::children(fake, view, 5, true);
            // A view without web content adds an empty string, so the list keeps one entry per
            // message view.
            views.push_back(web.empty() ? "" : stringOf(fake, web.front(), "AXDescription").value_or(""));
        }
        return views;
    };
    EXPECT_THAT(paneViews(), ElementsAre("Re: Holiday plans", "Re: Holiday plans", "Holiday plans"));
    EXPECT_TRUE(mail.facade().node("w1/pane/<plan-1@home.example>/web"));

    mail.model().select(MailScenario::viewer, {"<bill@shop.example>"});
    EXPECT_THAT(paneViews(), ElementsAre("Your receipt"));

    // Sets the flag and the selection in one change. The selected message belongs to the
    // conversation of three shown earlier, so a single view proves that the flag is obeyed. The
    // front window must be the viewer, or std::get throws.
    mail.model().change([](MailState& state) {
        std::get<MailViewer>(state.windows.front().content).organizedByConversation = false;
        std::get<MailViewer>(state.windows.front().content).selection = {"<plan-2@home.example>"};
    });
    EXPECT_THAT(paneViews(), ElementsAre("Re: Holiday plans"))
        << "one message when not organised by conversation";
}

TEST_F(DefaultMailTest, AStaleSearchFieldDeniesFocusWhileTheListClaimsIt) {
    const AXElement search = fake.element(*mail.facade().node("w1/search"));
    const AXElement table = fake.element(*mail.facade().node("w1/list"));
    const auto claims = [this](const AXElement& element) {
        return AX::attribute(fake, element, "AXFocused");
    };
    // The application names the search field as focused in both states. Only the elements' own
    // AXFocused differs: search true and list false at first, then search false and list true.
    for (const auto& [focus, searchClaims] : {std::pair{MailWindowFocus::searchField, true},
                                              std::pair{MailWindowFocus::staleSearchField, false}}) {
        mail.model().focus(MailScenario::viewer, focus);
        EXPECT_EQ(elementOf(fake, app, "AXFocusedUIElement"), search);
        EXPECT_EQ(claims(search), AXValue(searchClaims));
        EXPECT_EQ(claims(table), AXValue(!searchClaims));
    }
}

TEST_F(DefaultMailTest, TheRemindMeSheetOffersItsFieldsAndTheScheduleButtonInMailsLanguage) {
    mail.model().setLanguage("de");
    mail.model().setOverlay(MailScenario::viewer, MailOverlay::remindMe);
    const AXElement window = *elementOf(fake, app, "AXFocusedWindow");
    const auto children = AX::children(fake, window, 200, true);
    // Takes the sheet to be the window's last child; the role check below stops the test if it is
    // not.
    const AXElement sheet = children.back();
    ASSERT_EQ(stringOf(fake, sheet, "AXRole"), "AXSheet");
    std::vector<std::string> parts;
    for (const AXElement& child : AX::children(fake, sheet, 20, true)) {
        // The identifier comes first and the title stands in where there is none, as for the two
        // buttons. In German the first button reads Planen while Cancel keeps its English title.
        parts.push_back(
            stringOf(fake, child, "AXRole").value_or("") + " " +
            stringOf(fake, child, "AXIdentifier").value_or(stringOf(fake, child, "AXTitle").value_or("")));
    }
    EXPECT_THAT(parts,
                ElementsAre("AXDateTimeArea Mail.datePicker.stepper",
                            "AXDateTimeArea Mail.timePicker.stepper", "AXButton Planen", "AXButton Cancel"));

    mail.model().setOverlay(MailScenario::viewer, std::nullopt);
    EXPECT_THROW(AX::attribute(fake, sheet, "AXRole"), AXFailure);
}

TEST_F(MailFacadeTest, TheRemindMeSheetDepartsFromTheUsualOneAsItsScenarioSays) {
    using Sheet = MailRemindMeSheet;
    // One word per child in tree order, with its state after the colon, so a single comparison
    // covers presence, order and state.
    const std::string usualParts = "date:date time:date Schedule:enabled Cancel";
    const struct {
        const char* name;
        Sheet sheet;
        // Whether AXFocusedWindow gives the sheet itself and not the window that holds it.
        bool sheetFocused;
        std::string parts;
    } cases[] = {
        {"as usual", {}, false, usualParts},
        {"fields showing text",
         {.value = Sheet::Value::text},
         false,
         "date:text time:text Schedule:enabled Cancel"},
        {"fields without a value",
         {.value = Sheet::Value::none},
         false,
         "date:none time:none Schedule:enabled Cancel"},
        {"Schedule disabled",
         {.schedule = Sheet::Schedule::disabled},
         false,
         "date:date time:date Schedule:disabled Cancel"},
        {"Schedule missing", {.schedule = Sheet::Schedule::missing}, false, "date:date time:date Cancel"},
        {"the sheet focused", {.focusedWindow = true}, true, usualParts},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        FakeAX fake{scheduler};
        SimulatedMail mail{fake, MailScenario::defaultMail().remindMeSheet(example.sheet)};
        mail.model().setOverlay(MailScenario::viewer, MailOverlay::remindMe);
        const AXElement focused = *elementOf(fake, fake.createApplication(mail.pid()), "AXFocusedWindow");
        ASSERT_EQ(stringOf(fake, focused, "AXRole") == "AXSheet", example.sheetFocused);
        // When the sheet has the focus it is used directly; otherwise it is the last child of the
        // focused window.
        const AXElement sheet =
            example.sheetFocused ? focused : AX::children(fake, focused, 200, true).back();
        std::vector<std::string> parts;
        for (const AXElement& child : AX::children(fake, sheet, 20, true)) {
            const auto identifier = stringOf(fake, child, "AXIdentifier");
            // A child without an identifier is taken for a button and described by its title.
            if (!identifier) {
                const auto enabled = AX::attribute(fake, child, "AXEnabled");
                // Three outcomes: true gives ":enabled", any other value ":disabled", and a
                // missing attribute no suffix, which is why Cancel stands alone.
                parts.push_back(stringOf(fake, child, "AXTitle").value_or("") +
                                (enabled ? enabled == AXValue(true) ? ":enabled" : ":disabled" : ""));
                continue;
            }
            const auto value = AX::attribute(fake, child, "AXValue");
            // Mail.datePicker.stepper begins with the tested prefix and gives "date:"; every other
            // identifier gives "time:". The missing value is ruled out before its type is asked,
            // and "other" keeps an unexpected type from passing as a known one.
            parts.push_back(std::string(identifier->starts_with("Mail.date") ? "date:" : "time:") +
                            (!value                          ? "none"
                             : value->is<platform::AXDate>() ? "date"
                             : value->is<std::string>()      ? "text"
                                                             : "other"));
        }
        EXPECT_EQ(fmt::format("{}", fmt::join(parts, " ")), example.parts);
    }
}

TEST_F(DefaultMailTest, ChangesFromAnotherThreadLeaveTheTreeInStepWithTheModel) {
    std::thread writer([this] {
        for (int round = 0; round < 100; ++round) {
            // Odd rounds mark the message read and even ones unread. The last round is 99, so the
            // message ends up read whatever the timing.
            mail.model().setRead("<plan-3@home.example>", round % 2 == 1);
        }
    });
    const AXElement table = *elementOf(fake, app, "AXFocusedUIElement");
    // The results are dropped: the point is to walk the rows while the other thread changes them.
    // The writer only flips the read state, so no row leaves during the walk.
    for (int read = 0; read < 100; ++read) {
        for (const AXElement& row : AX::elements(fake, table, "AXRows", 50)) {
            AX::children(fake, row, 10, false);
        }
    }
    // The final check must wait for the writer, since an earlier read could catch a round that had
    // just marked the message unread.
    writer.join();
    const auto row = AX::elements(fake, table, "AXSelectedRows", 50).front();
    const AXBudget budget =
        AXBudget::starting(scheduler, Duration::seconds(1), Duration::seconds(0.5), Duration::seconds(0.005));
    std::set<std::string> found;
    AX::collectIdentifiers(fake, row, {"Mail.messageView.unread"}, 6, 50, budget, found);
    EXPECT_TRUE(found.empty()) << "the last change marked the message read";
}

} // namespace
} // namespace kestrova::sim
