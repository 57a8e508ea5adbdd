#pragma once

#include "core/feedback/CommandFailure.hpp"
#include "core/feedback/Toast.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// The result of one action inside Mail, as the mail actions hand it to the engine.
struct [[nodiscard]] ActionResult {
    /// The action did what the Command asks.
    bool succeeded = false;
    /// Why it did not; present exactly when `succeeded` is false.
    std::optional<CommandFailure> failure{};
    /// `done` on every failed result.
    CommandSuccess success = CommandSuccess::done();
    /// How many Undo presses take the action back when that is not one press.
    std::optional<int> undoSteps{};

    /// Succeeded, nothing more to say.
    static const ActionResult& ok();
    /// Mail did not answer in time.
    static const ActionResult& notResponding();
    /// Failed with `reason` and nothing else: no menu item, not partial, no toast of its own.
    static ActionResult fails(FailureReason reason);
    /// Failed with `reason`, naming the menu item concerned, whether Mail was changed first, and a
    /// toast of its own.
    static ActionResult fails(FailureReason reason, std::optional<std::string> menuIdentifier,
                              bool partial = false, std::optional<FailureToast> toast = std::nullopt);
    /// Succeeded with `success`; `undoSteps` when taking it back needs other than one Undo press.
    static ActionResult succeeds(CommandSuccess success, std::optional<int> undoSteps = std::nullopt);

    bool operator==(const ActionResult&) const = default;
};

/// A failed result carried as the error side of an answer that is otherwise a value.
struct ActionFailure {
    ActionResult result;
    bool operator==(const ActionFailure&) const = default;
};

} // namespace kestrova
