#pragma once

#include "app/ports/Activation.hpp"
#include "platform/dispatch/WorkQueue.hpp"

#include <memory>

namespace kestrova::ui {

/// Activation over the workspace for other applications and over Qt for this one.
class WorkspaceActivation final : public Activation {
public:
    WorkspaceActivation(std::shared_ptr<platform::Workspace> workspace,
                        std::shared_ptr<platform::WorkQueue> mainQueue);

    std::int32_t ownPid() const override;
    bool isActive() const override;
    /// Nothing to do: a window takes the keyboard on Linux when it is activated itself.
    void activateSelf() override {}
    /// Qt's Wayland platform activates the next window with the token it finds in the environment.
    void adoptActivationToken(const std::string& token) override;
    /// Nothing to do: no Linux desktop lets an application hand its activation over.
    void yieldActivation(std::int32_t) override {}
    bool activateFromSelf(std::int32_t pid) override;
    bool activate(std::int32_t pid) override;
    std::optional<platform::RunningApplication> frontmostApplication() const override;
    std::optional<platform::RunningApplication> application(std::int32_t pid) const override;
    [[nodiscard]] platform::Subscription observeTermination(TerminationHandler handler) override;
    [[nodiscard]] platform::Subscription observeActivation(ActivationHandler handler) override;

private:
    std::shared_ptr<platform::Workspace> workspace_;
    std::shared_ptr<platform::WorkQueue> mainQueue_;
};

} // namespace kestrova::ui
