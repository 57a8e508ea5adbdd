#pragma once

#include "core/filing/QuickFile.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keys/KeyBinding.hpp"

#include <optional>
#include <vector>

namespace kestrova::QuickFileRules {

/// The key offered for a new filing shortcut: the first digit (1 to 9, then 0) that no shortcut
/// has and no Command uses, else the first digit no shortcut has (the shortcut then takes it from
/// its Command); nothing when every digit belongs to a shortcut.
std::optional<KeyBinding> suggestedKey(const std::vector<QuickFile>& quickFiles,
                                       const EffectiveKeymap& keymap);

} // namespace kestrova::QuickFileRules
