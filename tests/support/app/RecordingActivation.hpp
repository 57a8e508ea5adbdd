/*
 * Stands in for application activation by turning each request into a journal line and changing
 * nothing else. The queries give fixed answers, so a successful `activate` doesn't show up in
 * `frontmostApplication` or `isActive` afterwards. The journal is held by reference and must
 * outlive this object.
 */
#pragma once

#include "app/ports/Activation.hpp"
#include "platform/dispatch/Subscription.hpp"
#include "support/app/Journal.hpp"

#include <cstdint>
#include <fmt/format.h>
#include <optional>

namespace kestrova::fixtures {

/// Writes every activation request to the shared journal; nothing is ever in front.
class RecordingActivation final : public Activation {
public:
    explicit RecordingActivation(Journal& journal, std::int32_t pid) : journal_(journal), pid_(pid) {}

    std::int32_t ownPid() const override { return pid_; }
    bool isActive() const override { return false; }
    void activateSelf() override { journal_.note("activation.activateSelf"); }
    void yieldActivation(std::int32_t to) override { journal_.note(fmt::format("activation.yield {}", to)); }
    // Reports success whatever the pid; for 42 the line is "activation.activateFromSelf 42",
    // distinct from the "activation.activate 42" of a plain request.
    bool activateFromSelf(std::int32_t to) override {
        journal_.note(fmt::format("activation.activateFromSelf {}", to));
        return true;
    }
    bool activate(std::int32_t to) override {
        journal_.note(fmt::format("activation.activate {}", to));
        return true;
    }
    std::optional<platform::RunningApplication> frontmostApplication() const override { return std::nullopt; }
    std::optional<platform::RunningApplication> application(std::int32_t) const override {
        return std::nullopt;
    }
    // The handler is dropped and an empty subscription returned, so no termination is reported
    // through this object.
    platform::Subscription observeTermination(TerminationHandler) override { return {}; }
    platform::Subscription observeActivation(ActivationHandler) override { return {}; }

private:
    Journal& journal_;
    std::int32_t pid_;
};

} // namespace kestrova::fixtures
