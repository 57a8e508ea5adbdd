/*
 * Decides whether focus belongs to the message being composed and whether the facts about its
 * window let the snippet picker open; absent facts refuse it.
 */
#include "core/commands/SnippetInsert.hpp"

namespace kestrova::SnippetInsert {

const std::set<std::string, std::less<>>& messageFieldIdentifiers() {
    static const std::set<std::string, std::less<>> identifiers{
        "Mail.toField", "Mail.ccField", "Mail.bccField", "Mail.subjectField", "Mail.replyToField"};
    return identifiers;
}

bool shouldOpenPicker(const std::optional<ComposeWindowFacts>& facts) {
    return facts && facts->windowRole == "AXWindow" && facts->windowSubrole == "AXStandardWindow" &&
           facts->hasSubjectField && facts->editableBodies == 1 && !facts->modalUIOpen &&
           facts->focusInMessage;
}

// Without an identifier, focus counts only when it is in the body.
bool isMessageFocus(std::optional<std::string_view> identifier, bool inBody) {
    return inBody || (identifier && messageFieldIdentifiers().contains(*identifier));
}

} // namespace kestrova::SnippetInsert
