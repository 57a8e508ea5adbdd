/*
 * Joins up to three sentences, one for each Command that has a key, into the note on Reply Later.
 */
#include "core/panes/ReplyLaterNote.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

#include <string_view>
#include <utility>

namespace kestrova::ReplyLater {

std::string note(const EffectiveKeymap& keymap) {
    // The array order is the order of the sentences. Each begins with a space because the key
    // label is put in front.
    static constexpr std::pair<Command, std::string_view> sentences[]{
        {Command::replyLater, " flags the selected messages with this color."},
        {Command::goToReplyLater, " opens them."},
        {Command::toggleFlag, " clears the flag once you’ve replied."},
    };
    std::string note;
    for (const auto& [command, sentence] : sentences) {
        const std::vector<KeyBinding> bindings = keymap.bindings(command);
        if (bindings.empty()) {
            continue;
        }
        // The separator is left out before the first sentence, so skipping the first Command
        // leaves no leading space.
        note += (note.empty() ? "" : " ") + bindings.front().label() + std::string(sentence);
    }
    return note.empty() ? "Reply Later has no keys in this Keymap." : note;
}

} // namespace kestrova::ReplyLater
