#pragma once

#include "core/keys/KeyInput.hpp"
#include "engine/pickers/Pick.hpp"
#include "engine/pickers/PickerContent.hpp"
#include "engine/pickers/PickerKind.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrova {

/// The application's picker panels, as the engine asks for them. Called on the main thread only.
class PickerPresenting {
public:
    /// Told the pick, or nothing when the user cancelled, the picker was dismissed or refused.
    using Completion = std::function<void(std::optional<Pick> pick)>;

    virtual ~PickerPresenting() = default;

    /// Whether any picker is open.
    virtual bool isPresented() const = 0;
    /// Opens the picker of `kind` over Mail's window (`mailWindowFrame` in screen coordinates,
    /// origin at the bottom left; absent when Mail shows no window) and takes the keyboard. The
    /// completion runs once per call, possibly on another thread. When a picker of that kind is
    /// open already, it comes forward and the new completion runs with nothing before this returns.
    virtual void present(const PickerKind& kind, std::int32_t mailPid,
                         std::optional<platform::AXRect> mailWindowFrame, Completion completion) = 0;
    /// Content for the open picker of its kind.
    virtual void offer(const PickerContent& content) = 0;
    /// Closes every open picker; each one's completion runs with nothing.
    virtual void dismiss() = 0;
    /// A key typed for the open picker before it had the keyboard: the picker takes it as one typed
    /// into it. `keyCode` is the Mac virtual key code.
    virtual void typeKey(std::uint16_t keyCode, const KeyInput& input) = 0;
};

} // namespace kestrova
