#pragma once

#include "core/commands/Command.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <map>
#include <string_view>
#include <vector>

namespace kestrova {

/// Every Command's keys, each list in binding order; a Command without keys has no entry.
using BindingTable = std::map<Command, std::vector<KeyBinding>>;

/// The built-in keymaps. The raw value is what settings and the Command Log store.
enum class BaseKeymap { gmail, superhuman, none };

template <> struct RawValues<BaseKeymap> {
    static constexpr std::array table{
        RawValue{BaseKeymap::gmail, "gmail"},
        RawValue{BaseKeymap::superhuman, "superhuman"},
        RawValue{BaseKeymap::none, "none"},
    };
};

/// "Gmail", "Superhuman" or "None".
std::string_view name(BaseKeymap keymap);
/// Whether an unbound key that types text is swallowed in a Command context.
bool swallowsUnmappedKeys(BaseKeymap keymap);
/// Whether help shows Mail's own menu shortcuts instead of the help sheet.
bool helpShowsMailShortcuts(BaseKeymap keymap);

/// Which Command the plain r key runs.
enum class ReplyKey { reply, replyAll };

template <> struct RawValues<ReplyKey> {
    static constexpr std::array table{
        RawValue{ReplyKey::reply, "reply"},
        RawValue{ReplyKey::replyAll, "replyAll"},
    };
};

/// Which send action ⌘Return performs.
enum class SendKey { send, sendAndArchive };

template <> struct RawValues<SendKey> {
    static constexpr std::array table{
        RawValue{SendKey::send, "send"},
        RawValue{SendKey::sendAndArchive, "sendAndArchive"},
    };
};

/// The chord action that ⌘Return performs.
ChordAction action(SendKey sendKey);

/// The keymap's own table, without any option applied.
const BindingTable& bindings(BaseKeymap keymap);
/// The table the effective keymap is built from: with `replyAll`, plain r runs Reply All.
BindingTable bindings(BaseKeymap keymap, ReplyKey replyKey);
/// The table without Select Mode's key when Select Mode is not offered.
BindingTable bindings(BaseKeymap keymap, bool selectModeShips);

} // namespace kestrova
