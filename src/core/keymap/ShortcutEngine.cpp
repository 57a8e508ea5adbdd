/*
 * Decides whether a key press runs a command, is swallowed or passes through. Both callbacks come
 * after the flags and the keymap lookup, so focus is queried only for a press that is bound to a
 * command.
 */
#include "core/keymap/ShortcutEngine.hpp"

#include "core/commands/CommandContextRules.hpp"
#include "core/commands/CommandSpec.hpp"
#include "core/keys/Keymap.hpp"

namespace kestrova::ShortcutEngine {

Decision decide(const KeyInput& input, bool isEnabled, bool mailIsFrontmost, bool secureInputActive,
                const EffectiveKeymap& keymap, const std::function<bool()>& mailOwnsKeyboardFocus,
                const std::function<std::optional<FocusSnapshot>()>& focus) {
    const Decision passThrough{Decision::PassThrough{}};
    if (!Keymap::isUnmodified(input) || !isEnabled || !mailIsFrontmost || secureInputActive) {
        return passThrough;
    }
    const std::optional<Command> command = keymap.command(input);
    if (!command || !mailOwnsKeyboardFocus()) {
        return passThrough;
    }
    const std::optional<CommandContext> context = CommandContextRules::classify(focus());
    if (!context) {
        return passThrough;
    }
    // Holding a key repeats only movement through the list.
    if (input.isRepeat && !repeats(*command)) {
        return {Decision::Swallow{}};
    }
    return {Decision::Execute{*command, *context}};
}

} // namespace kestrova::ShortcutEngine
