/*
 * Pins the text form of the failure reasons, in order, and checks that each name parses back to a
 * reason with the same name. The first test gathers the names from the enumeration and compares
 * them with a literal list, then goes from the list back through the parser. The second test
 * checks that parsing is exact and has no catch-all value.
 */
#include "core/commands/FailureReason.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// The raw values are written into the Command Log and read back: they never change or move.
TEST(FailureReason, KeepsItsLoggedNamesInOrder) {
    const std::vector<std::string_view> expected{
        "menuItemMissing",
        "menuItemOutsideMenu",
        "mailLanguageUnknown",
        "mailStringMissing",
        "unrecognizedMenuTitle",
        "notSend",
        "menuItemDisabled",
        "menuPressFailed",
        "menuBarNotFound",
        "nothingSelected",
        "selectionUnreadable",
        "secondPressNotReady",
        "mailNotResponding",
        "timedOut",
        "cancelled",
        "cancelledAfterFirstPress",
        "windowNotFound",
        "messageListNotFound",
        "messageListNotFocusable",
        "listFocusNotConfirmed",
        "readingPaneNotFound",
        "readingPaneNotFocusable",
        "selectionNotSettable",
        "keyNotPosted",
        "sidebarNotFound",
        "sidebarHidden",
        "sidebarUnreadable",
        "sidebarRowNotSelected",
        "mailboxNotFound",
        "mailboxNotSelectable",
        "noMailboxes",
        "noArchiveMailbox",
        "snoozeDialogDidNotOpen",
        "snoozeDialogNotRecognized",
        "snoozeUnexpectedValue",
        "composeWindowStayedOpen",
        "linkNotCopied",
        "composeWindowChanged",
        "messageBodyNotFound",
        "textNotInserted",
        "automationDenied",
        "onlyOwnMessages",
        "tooManySenders",
        "unexpectedMailAlert",
        "nothingDone",
        "selectionChanged",
        "selectionNotKept",
        "tooManySelected",
        "selectModeEnded",
        "notInMessageWindow",
        "handledByApp",
        "noMenuItem",
    };
    // Holds views, not copies, so the text behind rawValue has to outlive the loop that fills it.
    std::vector<std::string_view> names;
    for (FailureReason reason : allCases<FailureReason>()) {
        names.push_back(rawValue(reason));
    }
    // Comparing whole vectors checks count, spelling and position at once: a reason added in the
    // middle fails here even if the other names are unchanged.
    EXPECT_EQ(names, expected);
    for (std::string_view name : expected) {
        const std::optional<FailureReason> reason = fromRawValue<FailureReason>(name);
        // Stops the test before the dereference below, since reading an empty optional is
        // undefined.
        ASSERT_TRUE(reason.has_value()) << name;
        EXPECT_EQ(rawValue(*reason), name);
    }
}

TEST(FailureReason, RefusesNamesInAnotherLetterCase) {
    // The trailing space shows that input is not trimmed, and "unknown" that an unlisted name
    // gives an empty result instead of some default reason.
    for (const char* text : {"MenuItemMissing", "menuitemmissing", "TIMEDOUT", "timedOut ", "", "unknown"}) {
        EXPECT_EQ(fromRawValue<FailureReason>(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace kestrova
