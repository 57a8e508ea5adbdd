#pragma once

// Effective keymaps over a base keymap, for tests of what reads them.

#include "core/keymap/EffectiveKeymap.hpp"

#include <map>
#include <utility>
#include <vector>

namespace kestrova {

inline EffectiveKeymap keymap(BaseKeymap base, KeyOverrides overrides = {}, SendKey sendKey = SendKey::send,
                              std::vector<QuickFile> quickFiles = {}) {
    return EffectiveKeymap(base, std::move(overrides), ReplyKey::reply, sendKey, std::move(quickFiles));
}

/// The keymap with `bindings` in place of the base keymap's for their Commands.
inline EffectiveKeymap keymapWithBindings(BaseKeymap base,
                                          std::map<Command, std::vector<KeyBinding>> bindings = {},
                                          ReplyKey replyKey = ReplyKey::reply) {
    KeyOverrides overrides;
    overrides.bindings = std::move(bindings);
    return EffectiveKeymap(base, overrides, replyKey, SendKey::send, {});
}

} // namespace kestrova
