#pragma once

#include "core/commands/Command.hpp"

#include <string>
#include <vector>

namespace kestrova {

class EffectiveKeymap;

/// One step of the onboarding tour as the coach card shows it, and the Commands whose successful
/// run completes it.
struct TourStep {
    /// What the card's key cap shows.
    std::string key;
    std::string title;
    std::string detail;
    std::vector<Command> commands;

    /// The tour of the keymaps with single keys: j, k, e, ?.
    static const std::vector<TourStep>& all();
    /// The tour for the keymap in force. Keymaps with single keys take `all` whatever their
    /// overrides; the keymap without them tours the Command Palette, by its chord in force, and
    /// the help sheet.
    static std::vector<TourStep> steps(const EffectiveKeymap& keymap);

    bool advances(Command command) const;

    bool operator==(const TourStep&) const = default;
};

} // namespace kestrova
