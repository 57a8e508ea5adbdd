#pragma once

// Carries Commands out inside Mail. For now it reads where Mail's focused window is on screen,
// which the engine needs to place toasts and the prefix legend.

#include "engine/mail/MailFocus.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/ax/AXValue.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova {

class MailActions {
public:
    /// What the actions reach Mail through; all must outlive the actions.
    struct Services {
        platform::Accessibility& ax;
        MailFocus& focus;
    };

    /// The messaging time-out of every read of the actions.
    static constexpr float readTimeout = 0.5f;

    explicit MailActions(Services services);
    MailActions(const MailActions&) = delete;
    MailActions& operator=(const MailActions&) = delete;

    /// The frame of Mail's focused window as Accessibility reports it (origin at the top left of
    /// the primary screen); nothing when the window, its position or its size cannot be read.
    /// Runs on any thread.
    std::optional<platform::AXRect> focusedWindowAXFrame(std::int32_t pid) const;
    /// An Accessibility frame in the application framework's coordinates (origin at the bottom
    /// left of the primary screen, the first of `screens`); nothing without a screen. The caller
    /// reads the screens on the main thread.
    static std::optional<platform::AXRect> cocoaFrame(const platform::AXRect& frame,
                                                      const std::vector<platform::ScreenFrame>& screens);

private:
    Services services_;
};

} // namespace kestrova
