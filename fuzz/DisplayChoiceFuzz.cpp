// Which display to start on is settled from the environment and the arguments, any text at all,
// and from which displays answered: the choice never both names a platform and says none can be
// used, names only a display that answered and only when nothing was asked for, starts whenever
// both displays answer, and explains itself naming where the platform was asked for.

#include "FuzzBytes.hpp"
#include "FuzzCheck.hpp"
#include "ui/desktop/DisplayChoice.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> maybeText(kestrova::fuzz::FuzzBytes& input) {
    return input.next() % 2 == 0 ? std::nullopt : std::optional(input.text());
}

kestrova::ui::DisplayChoice::Reply replyOf(std::uint8_t bits) {
    using Reply = kestrova::ui::DisplayChoice::Reply;
    switch (bits % 3) {
    case 0:
        return Reply::none;
    case 1:
        return Reply::answers;
    default:
        return Reply::silent;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    using ui::DisplayChoice;
    fuzz::FuzzBytes input(bytes, size);
    const std::uint8_t answers = input.next();
    DisplayChoice::Facts facts;
    facts.requestedBy = answers & 4 ? "-platform" : "QT_QPA_PLATFORM";
    facts.xReply = replyOf(answers);
    facts.waylandReply = replyOf(answers >> 4);
    facts.requested = maybeText(input);
    facts.x = maybeText(input);
    facts.wayland = maybeText(input);
    // Qt's platforms known, or unreadable: then every name asked for is Qt's to try.
    if (answers & 8) {
        facts.platforms = {"xcb", "wayland", "offscreen"};
    }
    const DisplayChoice choice = DisplayChoice::decide(facts);
    const bool xAnswers = facts.xReply == DisplayChoice::Reply::answers;
    const bool waylandAnswers = facts.waylandReply == DisplayChoice::Reply::answers;

    const bool requested = facts.requested && !facts.requested->empty();
    fuzz::require(!(choice.platform && choice.missing), "a platform chosen though none can be used");
    if (choice.platform) {
        fuzz::require(!requested, "a platform chosen over the one asked for");
        fuzz::require((*choice.platform == "xcb" && xAnswers) ||
                          (*choice.platform == "wayland" && facts.wayland && waylandAnswers),
                      "a platform chosen whose display did not answer");
    }
    // A platform asked for may be one Qt lacks, or name none: then both answering is not enough.
    if (!requested && xAnswers && facts.wayland && waylandAnswers) {
        fuzz::require(!choice.missing, "no display found though both answered");
    }
    if (choice.missing && requested) {
        fuzz::require(choice.missing->find(facts.requestedBy) != std::string::npos,
                      "no display found, not saying where the platform was asked for");
    }
    return 0;
}
