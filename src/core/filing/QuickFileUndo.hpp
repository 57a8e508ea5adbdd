#pragma once

#include "core/commands/Command.hpp"

#include <optional>
#include <string_view>

/// A filing may take several of Mail's undo steps; these rules decide how many Undo presses take
/// the last filing back.
namespace kestrova::QuickFileUndo {

inline constexpr std::string_view partialToast = "Undid part of it; press z again";

/// Whether the remembered step count of the last filing survives `command`: only Commands that
/// leave mail as it is keep it.
bool keepsSteps(Command command);
/// How many times `undo` presses Mail's Undo: the remembered steps when there are at least two.
int presses(std::optional<int> steps);

} // namespace kestrova::QuickFileUndo
