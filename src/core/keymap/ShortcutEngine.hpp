#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keys/KeyInput.hpp"
#include "core/mail/FocusSnapshot.hpp"

#include <functional>
#include <optional>
#include <variant>

/// The one-key decision on its own: single keys only, without prefixes, special keys, context
/// rules or a queue. The key gate refines every step of it.
namespace kestrova::ShortcutEngine {

struct [[nodiscard]] Decision {
    struct Execute {
        Command command;
        CommandContext context;
        bool operator==(const Execute&) const = default;
    };
    struct PassThrough {
        bool operator==(const PassThrough&) const = default;
    };
    struct Swallow {
        bool operator==(const Swallow&) const = default;
    };

    std::variant<Execute, PassThrough, Swallow> value;

    bool operator==(const Decision&) const = default;
};

/// What to do with one key press. The two functions are called only when the answer needs them,
/// in this order: whether Mail owns keyboard focus, then what has focus.
Decision decide(const KeyInput& input, bool isEnabled, bool mailIsFrontmost, bool secureInputActive,
                const EffectiveKeymap& keymap, const std::function<bool()>& mailOwnsKeyboardFocus,
                const std::function<std::optional<FocusSnapshot>()>& focus);

} // namespace kestrova::ShortcutEngine
