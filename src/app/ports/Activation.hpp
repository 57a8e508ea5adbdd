#pragma once

// Which application is in front and how this one takes and gives back activation.

#include "platform/dispatch/Subscription.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

class Activation {
public:
    using TerminationHandler = std::function<void(const platform::RunningApplication& application)>;
    using ActivationHandler = std::function<void(const platform::RunningApplication& application)>;

    virtual ~Activation() = default;

    virtual std::int32_t ownPid() const = 0;
    /// Whether this application is the active one.
    virtual bool isActive() const = 0;
    /// Makes this application the active one.
    virtual void activateSelf() = 0;
    /// Lets the next window brought to the front take the keyboard with `token`, which a later
    /// start's launcher gave it. Only a platform that asks for one has anything to do.
    virtual void adoptActivationToken(const std::string& /*token*/) {}
    /// Lets the application with `pid` take activation from this one.
    virtual void yieldActivation(std::int32_t pid) = 0;
    /// Asks the application with `pid` to activate, on behalf of this one; false when refused.
    virtual bool activateFromSelf(std::int32_t pid) = 0;
    /// Asks the application with `pid` to activate; false when refused.
    virtual bool activate(std::int32_t pid) = 0;
    virtual std::optional<platform::RunningApplication> frontmostApplication() const = 0;
    virtual std::optional<platform::RunningApplication> application(std::int32_t pid) const = 0;
    /// Calls `handler` on the main thread with every application that terminates, until the
    /// subscription ends.
    [[nodiscard]] virtual platform::Subscription observeTermination(TerminationHandler handler) = 0;
    /// Calls `handler` on the main thread with every application that becomes the active one,
    /// until the subscription ends.
    [[nodiscard]] virtual platform::Subscription observeActivation(ActivationHandler handler) = 0;
};

} // namespace kestrova
