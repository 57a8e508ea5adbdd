#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

namespace kestrova {

/// What a Command does when it runs as a step of Select Mode.
struct SelectModeStep {
    /// Moves the ring one row down (+1) or up (−1) without touching the selection.
    struct MoveRing {
        int by = 0;
        bool operator==(const MoveRing&) const = default;
    };
    /// Starts a session from Mail's current selection.
    struct Start {
        bool operator==(const Start&) const = default;
    };
    /// Adds the ringed row to the selection or takes it out.
    struct Toggle {
        bool operator==(const Toggle&) const = default;
    };
    /// Selects only the ringed row and opens it.
    struct Open {
        bool operator==(const Open&) const = default;
    };
    using Value = std::variant<MoveRing, Start, Toggle, Open>;

    Value value;

    static SelectModeStep moveRing(int by) { return {MoveRing{by}}; }
    static SelectModeStep start() { return {Start{}}; }
    static SelectModeStep toggle() { return {Toggle{}}; }
    static SelectModeStep open() { return {Open{}}; }

    bool isStart() const { return std::holds_alternative<Start>(value); }
    /// The ring's step for a move; nothing for the other steps.
    std::optional<int> ringStep() const {
        const auto* move = std::get_if<MoveRing>(&value);
        return move ? std::optional<int>(move->by) : std::nullopt;
    }

    bool operator==(const SelectModeStep&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::SelectModeStep> {
    std::size_t operator()(const kestrova::SelectModeStep& step) const noexcept {
        return step.value.index() * 31 + std::hash<int>{}(step.ringStep().value_or(0));
    }
};
