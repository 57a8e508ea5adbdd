/*
 * Turns a keymap into the explanatory sentences of the Behavior pane. No state is kept between
 * calls: each function looks up the keys of the Commands it mentions, then picks a wording that
 * still reads correctly when a Command has no key. The reply sentence also depends on the keymap's
 * reply-key option.
 */
#include "core/panes/BehaviorNotes.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

#include <algorithm>

namespace kestrova::BehaviorNotes {
namespace {

// An empty binding list becomes nullopt, so callers test for a key before they read its label.
std::optional<KeyBinding> firstKey(const EffectiveKeymap& keymap, Command command) {
    const std::vector<KeyBinding> bindings = keymap.bindings(command);
    return bindings.empty() ? std::nullopt : std::optional(bindings.front());
}

/// When plain r replies to everyone, that r is the Reply All key to name, even when not its first.
std::optional<KeyBinding> replyAllKey(const EffectiveKeymap& keymap) {
    const KeyBinding r = KeyBinding::key("r");
    const std::vector<KeyBinding> bindings = keymap.bindings(Command::replyAll);
    // Both conditions are needed: the option may be on while r is not bound to Reply All. With the
    // option on and bindings a, r, this names r, not a.
    if (keymap.replyKey() == ReplyKey::replyAll && std::ranges::find(bindings, r) != bindings.end()) {
        return r;
    }
    return firstKey(keymap, Command::replyAll);
}

// The result must work as the subject of a sentence, since replyKey puts " replies to …" straight
// after it.
std::string replyLabel(const KeyBinding& binding) {
    return binding.isReturn() ? "Return in a message" : binding.label();
}

} // namespace

std::string afterArchive(const EffectiveKeymap& keymap) {
    std::string note = "Also after delete, junk, move and snooze, once the message leaves the list.";
    if (const auto key = firstKey(keymap, Command::archiveThenPrevious)) {
        note += " " + key->label() + " always shows the newer one.";
    }
    return note;
}

std::string replyKey(const EffectiveKeymap& keymap) {
    const auto reply = firstKey(keymap, Command::reply);
    const auto replyAll = replyAllKey(keymap);
    // The three early returns cover every case with a missing key, so both optionals hold a value
    // in the two sentences below.
    if (!reply && !replyAll) {
        return "Reply and Reply all have no keys in the " + std::string(name(keymap.base())) + " Keymap.";
    }
    if (!reply) {
        return replyLabel(*replyAll) + " replies to everyone. Reply has no key.";
    }
    if (!replyAll) {
        return replyLabel(*reply) + " replies to the sender. Reply all has no key.";
    }
    // The key the option is about comes first: with the option on replyAll, the sentence starts
    // with everyone and ends with the sender.
    if (keymap.replyKey() == ReplyKey::replyAll) {
        return replyLabel(*replyAll) + " replies to everyone and " + replyLabel(*reply) +
               " replies to the sender.";
    }
    return replyLabel(*reply) + " replies to the sender and " + replyLabel(*replyAll) +
           " replies to everyone.";
}

std::string archiveMailbox(const EffectiveKeymap& keymap) {
    if (const auto key = firstKey(keymap, Command::goToArchive)) {
        return key->label() + " opens the Archive of the selected message’s account (All Mail on Gmail "
                              "accounts). When there "
                              "isn’t one, it opens this mailbox.";
    }
    return "When the selected message’s account has no Archive, Go to Archive opens this mailbox.";
}

} // namespace kestrova::BehaviorNotes
