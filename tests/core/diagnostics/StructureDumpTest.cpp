/*
 * Pins the text that StructureDump produces from a reading of Mail's accessibility structure, and
 * which roles and identifiers may appear in it. The render tests build a MailStructureReading by
 * hand, from the focus and window fixtures or from scratch, and compare the dump line by line. The
 * table tests then call the filters directly with pairs of input and expected output. Text that
 * fails a filter comes out as "(hidden)", so the dump shows that something was there without
 * showing what it said.
 */
#include "core/diagnostics/StructureDump.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Status = MailStructureReading::Status;
using Node = AXStructureNode;

// Returns a fresh value, so a caller can change single fields without affecting other tests. It
// describes a focus that resolves to the message list context: a table inside a standard window,
// with the ancestor walk having reached that window.
FocusSnapshot messageListFocus() {
    FocusSnapshot focus;
    focus.role = "AXTable";
    focus.identifier = "Mail.messageList";
    focus.ancestorRoles = {"AXScrollArea", "AXSplitGroup", "AXWindow"};
    // Runs parallel to ancestorRoles, nearest ancestor first. The two empty entries hold the
    // places of the scroll area and the split group, so that "Main Window" lands on AXWindow.
    focus.ancestorIdentifiers = {std::nullopt, std::nullopt, "Main Window"};
    focus.ancestorWalkReachedWindow = true;
    focus.windowRole = "AXWindow";
    focus.windowSubrole = "AXStandardWindow";
    focus.windowHasMessageList = true;
    return focus;
}

// Builds a reading with one example of each tree feature that the full dump has to show: nesting,
// a hidden identifier, children left out, and a walk that was cut short.
MailStructureReading mainWindowReading() {
    // No child count is given here, so the dump takes it from the list and prints children=2. The
    // text in the second scroll area's identifier position has no accepted form and must come out
    // as id=(hidden).
    const Node splitGroup("AXSplitGroup", std::nullopt, std::nullopt, std::nullopt,
                          {Node("AXScrollArea"), Node("AXScrollArea", std::nullopt, "Re: Your invoice")});
    // The count of 3 is larger than the two children supplied. The dump prints children=3 and
    // closes the list with "… 1 more", since 3 - 2 = 1.
    const Node window("AXWindow", "AXStandardWindow", "Main Window", 3,
                      {splitGroup, Node("AXButton", "AXCloseButton")});
    // The last flag marks the tree as incomplete and produces the closing "(cut short: node limit
    // reached)" line.
    return {Status::read, messageListFocus(), FocusCrossCheck{true, true, true, true}, window, true};
}

TEST(StructureDumpTest, RendersAWalkedMainWindow) {
    EXPECT_EQ(
        StructureDump::render(mainWindowReading()),
        "Structure only: roles, subroles and identifiers. No titles, values or descriptions.\n"
        "Focus: AXTable  id=Mail.messageList  editable=false  modalUIOpen=false\n"
        "Ancestors (nearest first): AXScrollArea > AXSplitGroup > AXWindow id=\"Main Window\"\n"
        "Ancestor walk reached the window: true\n"
        "Window: AXWindow / AXStandardWindow  hasMessageList=true  lacksMessageList=false  "
        "hasSubjectField=false\n"
        "Command Context: message list\n"
        "Focus check: focused element AXFocused=true  reaches window=true  message list AXFocused=true\n"
        "Focused window:\n"
        "  AXWindow  subrole=AXStandardWindow  id=\"Main Window\"  children=3\n"
        "    AXSplitGroup  children=2\n"
        "      AXScrollArea  children=0\n"
        "      AXScrollArea  id=(hidden)  children=0\n"
        "    AXButton  subrole=AXCloseButton  children=0\n"
        "    … 1 more\n"
        "(cut short: node limit reached)");
}

// The reading keeps its focus, cross-check and window while the status changes, so a dump that
// leaked one of them for an unread status would fail the comparison. A single sentence is
// expected, without even the "Structure only" header.
TEST(StructureDumpTest, NotReadStatusesIgnoreEverythingElse) {
    MailStructureReading reading = mainWindowReading();
    reading.status = Status::accessibilityNotGranted;
    EXPECT_EQ(StructureDump::render(reading), "Not read: Accessibility permission is off.");
    reading.status = Status::mailNotRunning;
    EXPECT_EQ(StructureDump::render(reading), "Not read: Mail is not running.");
}

// Covers readings with parts absent. Without a focused window the focus details are still printed,
// while the absent cross-check drops its line and the cut-short flag prints nothing because there
// is no tree.
TEST(StructureDumpTest, RendersPartialReadings) {
    FocusSnapshot focus;
    focus.role = "AXTextArea";
    // The space breaks the role form, so the subrole is shown as hidden rather than left out.
    focus.subrole = "AX Secret";
    focus.isEditable = true;
    focus.modalUIOpen = true;
    // The empty role in the middle counts as present but unacceptable and prints "(hidden)",
    // whereas an absent role prints "?" or "-".
    focus.ancestorRoles = {"AXScrollArea", "", "AXGroup"};
    // One entry shorter than the roles. The third ancestor must then print its role without an id,
    // and the shorter list must not be read past its end.
    focus.ancestorIdentifiers = {"message_view", "_NS:12"};
    focus.readPastStaleSearchField = true;
    const MailStructureReading noWindow{Status::noFocusedWindow, focus, std::nullopt, std::nullopt, true};
    EXPECT_EQ(StructureDump::render(noWindow),
              "Structure only: roles, subroles and identifiers. No titles, values or descriptions.\n"
              "Focus: AXTextArea  subrole=(hidden)  editable=true  modalUIOpen=true\n"
              "Ancestors (nearest first): AXScrollArea id=message_view > (hidden) id=_NS:12 > AXGroup\n"
              "Ancestor walk reached the window: false\n"
              "Window: - / -  hasMessageList=false  lacksMessageList=false  hasSubjectField=false\n"
              "Mail reported its search field as focused; the message list has the focus (read instead)\n"
              "Command Context: pass-through\n"
              "Focused window: none");

    // The root reports 5 children and lists 2, giving "… 3 more". The second child reports 4 and
    // lists none, and there the count stands alone without an ellipsis line.
    const Node window(std::nullopt, std::nullopt, std::nullopt, 5,
                      {Node(std::nullopt, std::nullopt, std::nullopt, 0, {}, true),
                       Node(std::nullopt, std::nullopt, std::nullopt, 4, {}, true)},
                      true);
    // With no focus snapshot, the ancestor, window and Command Context lines disappear as well. In
    // the cross-check the third value says whether a message list was found: false gives "no
    // list", even though the fourth value is true.
    const MailStructureReading unreadable{Status::read, std::nullopt,
                                          FocusCrossCheck{std::nullopt, false, false, true}, window, false};
    EXPECT_EQ(
        StructureDump::render(unreadable),
        "Structure only: roles, subroles and identifiers. No titles, values or descriptions.\n"
        "Focus: unreadable (Pass-through)\n"
        "Focus check: focused element AXFocused=?  reaches window=false  message list AXFocused=no list\n"
        "Focused window:\n"
        "  <unreadable>  children=5\n"
        "    <unreadable>  children=0\n"
        "    <unreadable>  children=4\n"
        "    … 3 more");
}

// Separates unknown from false: an absent optional prints "?", while a known false prints "false".
// The message list flag is true here, so its absent focus value prints "?" and not "no list".
TEST(StructureDumpTest, FocusCheckWritesAbsentValuesAsQuestionMarks) {
    FocusSnapshot focus = messageListFocus();
    // The identifiers stay filled, yet the line must read "-", because the roles decide how many
    // ancestors are printed.
    focus.ancestorRoles = {};
    focus.role = std::nullopt;
    const MailStructureReading reading{Status::read, focus,
                                       FocusCrossCheck{false, std::nullopt, true, std::nullopt},
                                       Node("AXWindow", std::nullopt, std::nullopt, 2), false};
    const std::string dump = StructureDump::render(reading);
    // The leading newline ties the match to the start of a line, so the same words further along a
    // line would not satisfy it.
    EXPECT_NE(dump.find("\nFocus: ?  id=Mail.messageList  editable=false"), std::string::npos);
    EXPECT_NE(dump.find("\nAncestors (nearest first): -\n"), std::string::npos);
    EXPECT_NE(dump.find("AXFocused=false  reaches window=?  message list AXFocused=?\n"), std::string::npos);
    // The window reports two children and lists none. Checking the end of the dump proves that
    // neither an ellipsis nor a cut-short line follows.
    EXPECT_TRUE(dump.ends_with("Focused window:\n  AXWindow  children=2"))
        << "no ellipsis when none were read";
}

// One row for either filter. An absent expected value means that nothing is printed for the field,
// which differs from "(hidden)", where a value existed and was withheld.
struct SafeCase {
    std::optional<std::string> value;
    std::optional<std::string> expected;
};

TEST(StructureDumpTest, RolesPassOnlyAsAXAndLetters) {
    // 2 + 46 = 48 characters is the longest role that passes; the row that adds one more letter,
    // 49 in total, is hidden.
    const std::string longest = "AX" + std::string(46, 'b');
    // The rejected rows each break one part of the rule: no letters after the prefix, a digit, a
    // hyphen, a space, a lower-case prefix, no prefix, a trailing line break, or bytes outside
    // ASCII. An empty role is hidden, not treated as absent.
    const std::vector<SafeCase> cases{
        {std::nullopt, std::nullopt},
        {"AXWindow", "AXWindow"},
        {"AXa", "AXa"},
        {longest, longest},
        {longest + "c", "(hidden)"},
        {"AX", "(hidden)"},
        {"", "(hidden)"},
        {"AXWindow2", "(hidden)"},
        {"AXWin-dow", "(hidden)"},
        {"AXWin dow", "(hidden)"},
        {"axWindow", "(hidden)"},
        {"Window", "(hidden)"},
        {"AXWindow\r\n", "(hidden)"},
        {"AXWindo\xcc\x81", "(hidden)"},
        {"AXWind\xc3\xb6w", "(hidden)"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(StructureDump::safeRole(value), expected) << value.value_or("<absent>");
    }
}

TEST(StructureDumpTest, IdentifiersPassOnlyWhenKnownOrOfASafeForm) {
    // Unlike a role, an empty identifier counts as absent. Known identifiers with spaces pass and
    // gain quotes, but a space after an accepted prefix is hidden. Matching covers the whole text
    // and respects case, as the xmessage and lower-case mail rows show. "Mail." plus 75 letters
    // makes 80 characters and passes; 81 is hidden.
    const std::vector<SafeCase> cases{
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"Main Window", "\"Main Window\""},
        {"Main Window Preview Pane Vertical", "\"Main Window Preview Pane Vertical\""},
        {"lablel_to", "lablel_to"},
        {"SGBanner.closeButton", "SGBanner.closeButton"},
        {"message.to.1", "message.to.1"},
        {"message.replyTo.12", "message.replyTo.12"},
        {"message.bcc.123", "message.bcc.123"},
        {"message.sender.1234", "(hidden)"},
        {"message.subject.1", "(hidden)"},
        {"xmessage.to.1", "(hidden)"},
        {"Mail.messageList", "Mail.messageList"},
        {"_NS:152", "_NS:152"},
        {"_MAIL_row-3", "_MAIL_row-3"},
        {"com.apple.mail.viewer", "com.apple.mail.viewer"},
        {"Mail.message List", "(hidden)"},
        {"mail.messageList", "(hidden)"},
        {"Mail." + std::string(75, 'a'), "Mail." + std::string(75, 'a')},
        {"Mail." + std::string(76, 'a'), "(hidden)"},
        {"Mail.caf\xc3\xa9", "(hidden)"},
        {"Anna Smith <anna@example.com>", "(hidden)"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(StructureDump::safeIdentifier(value), expected) << value.value_or("<absent>");
    }
    // Adding or removing a known identifier fails here, so a change to what the dump may reveal
    // has to be made in two places.
    EXPECT_EQ(StructureDump::knownIdentifiers().size(), 34u);
}

// An absent context has a name too, "pass-through", the same words that render puts on its Command
// Context line.
TEST(StructureDumpTest, NamesEachCommandContext) {
    const std::vector<std::pair<std::optional<CommandContext>, std::string>> cases{
        {CommandContext::messageList, "message list"},
        {CommandContext::readingPane, "reading pane"},
        {CommandContext::messageWindow, "message window"},
        {CommandContext::composeWindow, "compose window"},
        {std::nullopt, "pass-through"},
    };
    for (const auto& [context, name] : cases) {
        EXPECT_EQ(StructureDump::contextName(context), name);
    }
}

} // namespace
} // namespace kestrova
