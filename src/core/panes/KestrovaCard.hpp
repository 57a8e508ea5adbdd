#pragma once

#include "core/reports/SelfCheck.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class EffectiveKeymap;

/// The status card that heads the Settings window: whether the key layer works, and if not, why.
struct KestrovaCard {
    /// The overall state, which picks the colour of the status dot.
    enum class Status { needsAccessibility, off, commandsUnavailable, on };

    /// The self-check line while no self-check has run.
    static constexpr std::string_view notCheckedYet = "Mail’s menus are checked when Mail opens";
    /// Shown under the card while the key layer is paused.
    static constexpr std::string_view pausedNote = "Every key reaches Mail as typed.";

    Status status = Status::on;
    std::string statusLine;
    /// "On" or "Paused".
    std::string mode;
    /// "Allowed" or "Not allowed".
    std::string accessibility;
    std::string selfCheck;
    /// One line per Command the last self-check turned off, in catalogue order.
    std::vector<std::string> unavailableCommands;

    /// The first matching state wins: no Accessibility, paused, Commands turned off, on. Only the
    /// Commands the report turned off count, not its missing identifiers.
    KestrovaCard(bool isEnabled, bool accessibilityTrusted, const std::optional<SelfCheckReport>& selfCheck,
                 const EffectiveKeymap& keymap);

    /// The note under the "Show in menu bar" switch, naming the Command Palette's shortcut.
    static std::string menuBarIconNote(const EffectiveKeymap& keymap);

    bool operator==(const KestrovaCard&) const = default;
};

} // namespace kestrova
