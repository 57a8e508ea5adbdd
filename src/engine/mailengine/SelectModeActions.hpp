#pragma once

// What Select Mode does in Mail's message list, as the engine asks for it. Every operation runs
// on the actions queue and reads or changes the list through Accessibility.

#include "core/commands/CommandContext.hpp"
#include "core/gate/KeyGate.hpp"
#include "core/gate/SelectMode.hpp"
#include "engine/actions/ActionResult.hpp"
#include "platform/ax/AXElement.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstdint>
#include <optional>
#include <set>

namespace kestrova {

/// One step's outcome: the session's next state and the Command's result.
struct [[nodiscard]] SelectModeStepResult {
    SelectModeUpdate update;
    ActionResult result;
    bool operator==(const SelectModeStepResult&) const = default;
};

class SelectModeActions {
public:
    virtual ~SelectModeActions() = default;

    /// Starts a session from Mail's selection; the update is on with the new state when it worked.
    virtual SelectModeStepResult start(CommandContext context, std::int32_t pid) = 0;
    virtual SelectModeStepResult moveRing(const SelectMode& mode, int by, std::int32_t pid) = 0;
    virtual SelectModeStepResult toggle(const SelectMode& mode, std::int32_t pid) = 0;
    virtual SelectModeStepResult open(const SelectMode& mode, std::int32_t pid) = 0;
    /// The frame of row `ring` in the window server's coordinates, clipped to the list's visible
    /// part; nothing when it is off screen or too small.
    virtual std::optional<platform::AXRect> ringFrame(int ring, std::int32_t pid) = 0;
    /// The list's vertical scroll bar.
    virtual std::optional<platform::AXElement> scrollBar(const platform::AXElement& list) = 0;
    /// The rows selected in the focused window's list; nothing when unreadable.
    virtual std::optional<std::set<int>> selectedIndexes(std::int32_t pid) = 0;
};

} // namespace kestrova
