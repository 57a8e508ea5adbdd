/*
 * Feeds hand-built focus snapshots to the classifier and compares the command context that comes
 * out. One builder describes a viewer window with a message list, and a second reuses it but flips
 * the window facts to those of a standalone message window. Many rows take a focus that would
 * classify and change one fact, so that an expected empty result shows this fact alone decides.
 * The whole table runs through two entry points, which have to agree. The later tests cover two
 * narrower questions: what counts as the message list, and when the list holds focus although a
 * search field is reported.
 */
#include "core/commands/CommandContextRules.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace kestrova {
namespace {

using Ancestors = std::vector<std::pair<std::string, std::optional<std::string>>>;
using Change = std::function<void(FocusSnapshot&)>;

// The expected answer when no context applies: an empty optional, distinct from every enumerator.
const std::optional<CommandContext> none = std::nullopt;

/// Focus on `role` in a viewer window that holds the message list; `ancestors` nearest first.
FocusSnapshot viewer(
    std::string role, std::optional<std::string> identifier, const Ancestors& ancestors,
    const Change& change = [](FocusSnapshot&) {}) {
    // The defaults describe a standard window whose facts were all found, so a row has to state
    // only the fact it is about.
    FocusSnapshot snapshot{
        .role = std::move(role),
        .identifier = std::move(identifier),
        .ancestorWalkReachedWindow = true,
        .windowRole = "AXWindow",
        .windowSubrole = "AXStandardWindow",
        .windowHasMessageList = true,
    };
    // Both vectors grow in step, so entry i of each describes the same ancestor. The rows named
    // "ancestor lists disagree" break this on purpose through `change`, and then expect no
    // context.
    for (const auto& [ancestorRole, ancestorIdentifier] : ancestors) {
        snapshot.ancestorRoles.push_back(ancestorRole);
        snapshot.ancestorIdentifiers.push_back(ancestorIdentifier);
    }
    // Runs last, so a row can override any default or ancestor set above.
    change(snapshot);
    return snapshot;
}

/// The same focus in a standalone window searched and found without a message list.
FocusSnapshot messageWindow(
    std::string role, const Ancestors& ancestors, const Change& change = [](FocusSnapshot&) {}) {
    // The window facts are flipped before the row's own change, so a row can still take one back.
    // "list search inconclusive" resets windowLacksMessageList, which leaves both flags false: the
    // list was neither found nor ruled out, and no context may result. Capturing `change` by
    // reference works because viewer runs the lambda before it returns.
    return viewer(std::move(role), std::nullopt, ancestors, [&](FocusSnapshot& snapshot) {
        snapshot.windowHasMessageList = false;
        snapshot.windowLacksMessageList = true;
        change(snapshot);
    });
}

// The table with the list's identifier is the direct parent of the focus, and the scroll area lies
// around it.
const Ancestors inMessageList{{"AXTable", "Mail.messageList"}, {"AXScrollArea", std::nullopt}};
// The outline is nearer than the message list table, so a row here must be judged by its nearest
// container. A search that skipped outwards to the table would wrongly report the list.
const Ancestors inSidebar{{"AXOutline", "MailboxesOutlineView"}, {"AXTable", "Mail.messageList"}};
// Enough for the reading pane in a viewer, but without a "message_view" group the same chain gives
// no context in a standalone window.
const Ancestors inReadingPane{{"AXWebArea", std::nullopt}, {"AXGroup", "_MAIL_MESSAGE_CONTENT"}};
// From the focus outwards come the web area, the view and the content group, and a message window
// needs that order: the rows that swap two of them expect no context. The row for the web area
// itself starts at the third entry, since the focused element is then no longer one of its own
// ancestors.
const Ancestors inMessageView{{"AXGroup", std::nullopt},
                              {"AXWebArea", std::nullopt},
                              {"AXGroup", "message_view"},
                              {"AXScrollArea", std::nullopt},
                              {"AXGroup", "_MAIL_MESSAGE_CONTENT"}};

TEST(CommandContextRules, ClassifiesEveryFocusState) {
    const struct {
        std::string name;
        // Empty in the first row, which has to yield no context.
        std::optional<FocusSnapshot> snapshot;
        std::optional<CommandContext> context;
    } cases[] = {
        {"no snapshot", std::nullopt, none},
        // The message list.
        {"row in the list", viewer("AXRow", std::nullopt, inMessageList), CommandContext::messageList},
        {"cell in the list", viewer("AXCell", std::nullopt, {{"AXRow", {}}, inMessageList[0]}),
         CommandContext::messageList},
        {"the list itself", viewer("AXTable", "Mail.messageList", {}), CommandContext::messageList},
        {"table without identifier", viewer("AXTable", std::nullopt, {}), none},
        {"row in the sidebar", viewer("AXRow", std::nullopt, inSidebar), none},
        {"row outside any container", viewer("AXRow", std::nullopt, {{"AXScrollArea", std::nullopt}}), none},
        {"row, ancestor lists disagree",
         viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.ancestorIdentifiers.pop_back(); }),
         none},
        {"button above the list", viewer("AXButton", std::nullopt, inMessageList), none},
        // The reading pane.
        {"text in the reading pane", viewer("AXStaticText", std::nullopt, inReadingPane),
         CommandContext::readingPane},
        {"the web area itself", viewer("AXWebArea", std::nullopt, {}), CommandContext::readingPane},
        // Keys that belong to Mail.
        {"search field",
         viewer("AXTextField", std::nullopt, {}, [](auto& s) { s.subrole = "AXSearchField"; }), none},
        {"search subrole on another role",
         viewer("AXButton", std::nullopt, inMessageList, [](auto& s) { s.subrole = "AXSearchField"; }), none},
        {"secure field",
         viewer("AXStaticText", std::nullopt, inReadingPane,
                [](auto& s) { s.subrole = "AXSecureTextField"; }),
         none},
        {"text area", viewer("AXTextArea", std::nullopt, inReadingPane), none},
        {"combo box", viewer("AXComboBox", std::nullopt, inMessageList), none},
        {"editable", viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.isEditable = true; }),
         none},
        {"menu or sheet open",
         viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.modalUIOpen = true; }), none},
        {"walk missed the window",
         viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.ancestorWalkReachedWindow = false; }),
         none},
        {"no window role",
         viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.windowRole.reset(); }), none},
        {"not a window",
         viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.windowRole = "AXSheet"; }), none},
        {"no role", viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.role.reset(); }), none},
        // A message in a window of its own.
        {"message window", messageWindow("AXStaticText", inMessageView), CommandContext::messageWindow},
        {"message window, on the web area",
         messageWindow("AXWebArea", {inMessageView.begin() + 2, inMessageView.end()}),
         CommandContext::messageWindow},
        {"content nearer than the view",
         messageWindow("AXStaticText", {{"AXWebArea", std::nullopt},
                                        {"AXGroup", "_MAIL_MESSAGE_CONTENT"},
                                        {"AXGroup", "message_view"}}),
         none},
        {"web area above the view",
         messageWindow("AXStaticText", {{"AXGroup", "message_view"},
                                        {"AXWebArea", std::nullopt},
                                        {"AXGroup", "_MAIL_MESSAGE_CONTENT"}}),
         none},
        {"no message view", messageWindow("AXStaticText", inReadingPane), none},
        {"web area without ancestors", messageWindow("AXWebArea", {}), none},
        {"compose window",
         messageWindow("AXStaticText", inMessageView, [](auto& s) { s.windowHasSubjectField = true; }), none},
        {"not a standard window",
         messageWindow("AXStaticText", inMessageView, [](auto& s) { s.windowSubrole = "AXFloatingWindow"; }),
         none},
        {"message window, ancestor lists disagree",
         messageWindow("AXStaticText", inMessageView, [](auto& s) { s.ancestorRoles.push_back("AXGroup"); }),
         none},
        {"list search inconclusive",
         messageWindow("AXStaticText", inMessageView, [](auto& s) { s.windowLacksMessageList = false; }),
         none},
        {"list search inconclusive, row",
         viewer("AXRow", std::nullopt, inMessageList, [](auto& s) { s.windowHasMessageList = false; }), none},
    };
    // Both classes must give the table's answer, so a rule changed in only one of them fails here.
    // The row name is printed because the compared values alone don't tell which focus was meant.
    for (const auto& testCase : cases) {
        EXPECT_EQ(CommandContextRules::classify(testCase.snapshot), testCase.context) << testCase.name;
        EXPECT_EQ(CommandContextClassifier::classify(testCase.snapshot), testCase.context) << testCase.name;
    }
}

// The first and third arguments must both match, and the middle one has no influence: "AXWhatever"
// and an empty value give the same result. A missing role or identifier counts as a mismatch, not
// as a wildcard.
TEST(CommandContextClassifier, RecognisesTheMessageListByRoleAndIdentifier) {
    EXPECT_TRUE(CommandContextClassifier::isMessageList("AXTable", std::nullopt, "Mail.messageList"));
    EXPECT_TRUE(CommandContextClassifier::isMessageList("AXTable", "AXWhatever", "Mail.messageList"));
    EXPECT_FALSE(CommandContextClassifier::isMessageList("AXOutline", std::nullopt, "Mail.messageList"));
    EXPECT_FALSE(CommandContextClassifier::isMessageList("AXTable", std::nullopt, std::nullopt));
    EXPECT_FALSE(CommandContextClassifier::isMessageList(std::nullopt, std::nullopt, "Mail.messageList"));
}

// One of the seven combinations is accepted: a search field that denies having focus while the
// list claims it. An unanswered question settles nothing, so a field with std::nullopt is refused
// even though the list says true.
TEST(CommandContextClassifier, SeesTheListBehindAStaleSearchFieldOnlyWhenBothAnswer) {
    const struct {
        std::optional<std::string_view> subrole;
        // Empty means that no answer came, which differs from false: with the list claiming focus,
        // false gives true and empty gives false.
        std::optional<bool> fieldClaimsFocus;
        std::optional<bool> listClaimsFocus;
        bool expected;
    } cases[] = {
        {"AXSearchField", false, true, true},   {"AXSearchField", std::nullopt, true, false},
        {"AXSearchField", true, true, false},   {"AXSearchField", false, std::nullopt, false},
        {"AXSearchField", false, false, false}, {"AXSecureTextField", false, true, false},
        {std::nullopt, false, true, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(CommandContextClassifier::listHoldsFocusBehindSearchField(
                      testCase.subrole, testCase.fieldClaimsFocus, testCase.listClaimsFocus),
                  testCase.expected);
    }
}

} // namespace
} // namespace kestrova
