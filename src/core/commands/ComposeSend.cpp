#include "core/commands/ComposeSend.hpp"

namespace kestrova::ComposeSend {

bool shouldSend(const std::optional<ComposeWindowFacts>& facts) {
    // A window whose message list was not examined counts as a viewer: `== false` needs a known answer.
    return facts && facts->windowRole == "AXWindow" && facts->windowSubrole == "AXStandardWindow" &&
           facts->windowHasMessageList == false && !facts->modalUIOpen && facts->sendItemEnabled;
}

bool shouldSendAndArchive(const std::optional<ComposeWindowFacts>& facts) {
    if (!shouldSend(facts)) {
        return false;
    }
    if (facts->isTied) {
        return true;
    }
    return facts->subjectPrefixes && facts->subjectPrefixes->hasPrefix(facts->subject);
}

} // namespace kestrova::ComposeSend
