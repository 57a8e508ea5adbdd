/*
 * Picks a digit for a new filing shortcut in two passes: the first keeps the digits that no quick
 * file holds, in the order of the array, and the second looks among these for one without a
 * command.
 */
#include "core/keymap/QuickFileSuggestedKey.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace kestrova::QuickFileRules {

std::optional<KeyBinding> suggestedKey(const std::vector<QuickFile>& quickFiles,
                                       const EffectiveKeymap& keymap) {
    static constexpr std::array<std::string_view, 10> digits{"1", "2", "3", "4", "5",
                                                             "6", "7", "8", "9", "0"};
    std::vector<KeyBinding> unused;
    for (std::string_view digit : digits) {
        KeyBinding candidate = KeyBinding::key(std::string(digit));
        const bool isShortcutKey =
            std::any_of(quickFiles.begin(), quickFiles.end(),
                        [&](const QuickFile& quickFile) { return quickFile.key == candidate; });
        if (!isShortcutKey) {
            unused.push_back(std::move(candidate));
        }
    }
    const auto unbound = std::find_if(unused.begin(), unused.end(), [&](const KeyBinding& candidate) {
        return !keymap.commandBound(candidate);
    });
    if (unbound != unused.end()) {
        return *unbound;
    }
    // Here each remaining digit has a command: if quick files hold 1 and 2 and commands use the
    // rest, 3 is offered.
    return unused.empty() ? std::nullopt : std::optional<KeyBinding>(unused.front());
}

} // namespace kestrova::QuickFileRules
