#include "core/commands/ComposeSend.hpp"

#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova::ComposeSend {
namespace {

bool subjectHasPrefix(const std::string& subject, const SubjectPrefixes& subjectPrefixes) {
    const std::string folded = SubjectPrefixes::fold(subject);
    return std::ranges::any_of(subjectPrefixes.prefixes, [&](const std::string& prefix) {
        return text::hasPrefixIgnoringCase(folded, prefix);
    });
}

} // namespace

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
    return facts->subject && facts->subjectPrefixes &&
           subjectHasPrefix(*facts->subject, *facts->subjectPrefixes);
}

} // namespace kestrova::ComposeSend
