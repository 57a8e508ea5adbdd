/*
 * Checks two decisions: whether the snippet picker may open, given facts about a window, and
 * whether the focused element counts as part of the message. The first starts from one set of
 * facts that allows the picker and changes it case by case. The second takes a field identifier
 * and a flag that is enough by itself.
 */
#include "core/commands/SnippetInsert.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// The baseline that allows the picker. Each refusing case below changes one fact of it, so a
// failure points at that fact.
ComposeWindowFacts emptyComposeWindow() {
    ComposeWindowFacts facts;
    facts.windowRole = "AXWindow";
    facts.windowSubrole = "AXStandardWindow";
    facts.hasSubjectField = true;
    facts.editableBodies = 1;
    facts.focusInMessage = true;
    return facts;
}

TEST(SnippetInsert, OpensThePickerOnlyInAComposeWindowWithFocusInTheMessage) {
    // Builds a new baseline for every call, so a change made for one case can't carry over into
    // the next.
    const auto with = [](auto change) {
        ComposeWindowFacts facts = emptyComposeWindow();
        change(facts);
        return facts;
    };
    // An unread fact refuses just as a wrong one does: nullopt for the body count or the subrole
    // gives false. Exactly one editable body is needed, so 0 and 2 both fail.
    const struct {
        const char* name;
        ComposeWindowFacts facts;
        bool expected;
    } cases[] = {
        {"a compose window", emptyComposeWindow(), true},
        {"other facts play no part",
         with([](ComposeWindowFacts& f) { f.windowHasMessageList = true, f.isTied = true; }), true},
        {"a pop-over open", with([](ComposeWindowFacts& f) { f.modalUIOpen = true; }), false},
        {"focus outside the message", with([](ComposeWindowFacts& f) { f.focusInMessage = false; }), false},
        {"no subject field", with([](ComposeWindowFacts& f) { f.hasSubjectField = false; }), false},
        {"bodies not counted", with([](ComposeWindowFacts& f) { f.editableBodies = std::nullopt; }), false},
        {"two bodies", with([](ComposeWindowFacts& f) { f.editableBodies = 2; }), false},
        {"no body", with([](ComposeWindowFacts& f) { f.editableBodies = 0; }), false},
        {"a dialog", with([](ComposeWindowFacts& f) { f.windowSubrole = "AXDialog"; }), false},
        {"subrole unread", with([](ComposeWindowFacts& f) { f.windowSubrole = std::nullopt; }), false},
        {"not a window", with([](ComposeWindowFacts& f) { f.windowRole = "AXSheet"; }), false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SnippetInsert::shouldOpenPicker(testCase.facts), testCase.expected) << testCase.name;
    }
    EXPECT_FALSE(SnippetInsert::shouldOpenPicker(std::nullopt));
}

TEST(SnippetInsert, MessageFocusIsTheBodyOrAnAddressOrSubjectField) {
    EXPECT_TRUE(SnippetInsert::isMessageFocus(std::nullopt, true));
    // With the flag set the identifier plays no part, whether it is missing or unknown.
    EXPECT_TRUE(SnippetInsert::isMessageFocus("anything", true));
    for (const char* field :
         {"Mail.toField", "Mail.ccField", "Mail.bccField", "Mail.subjectField", "Mail.replyToField"}) {
        EXPECT_TRUE(SnippetInsert::isMessageFocus(field, false)) << field;
    }
    // Without the flag only a listed identifier counts, compared with its letter case, so
    // "mail.toField" fails.
    EXPECT_FALSE(SnippetInsert::isMessageFocus("Mail.fromField", false));
    EXPECT_FALSE(SnippetInsert::isMessageFocus("mail.toField", false));
    EXPECT_FALSE(SnippetInsert::isMessageFocus(std::nullopt, false));
}

} // namespace
} // namespace kestrova
