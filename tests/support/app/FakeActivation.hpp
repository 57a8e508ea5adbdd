#pragma once

#include "app/ports/Activation.hpp"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// Activation a test plays: which applications run and which is in front. Every request is
/// recorded as a line ("activateSelf", "yield 42", "activateFromSelf 42", "activate 42"); requests
/// change nothing by themselves.
class FakeActivation final : public Activation {
public:
    std::int32_t pid = 100;
    bool active = false;
    std::optional<std::int32_t> frontmost;
    std::map<std::int32_t, platform::RunningApplication> running;
    bool activateFromSelfSucceeds = true;
    std::vector<std::string> calls;

    /// Starts the application with `runningPid` (and, when asked, puts it in front).
    void launch(std::int32_t runningPid, bool inFront = false) {
        running[runningPid] = {runningPid, "com.example.app" + std::to_string(runningPid), "", false};
        if (inFront) {
            frontmost = runningPid;
        }
    }
    /// Ends the application and tells the termination observers.
    void terminate(std::int32_t runningPid) {
        auto found = running.find(runningPid);
        if (found == running.end()) {
            return;
        }
        platform::RunningApplication ended = found->second;
        ended.isTerminated = true;
        running.erase(found);
        if (frontmost == runningPid) {
            frontmost.reset();
        }
        const auto handlers = observers_;
        for (const auto& handler : handlers) {
            if (*handler) {
                (*handler)(ended);
            }
        }
    }
    std::size_t observerCount() const {
        return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                      [](const auto& handler) { return bool(*handler); }));
    }

    std::int32_t ownPid() const override { return pid; }
    bool isActive() const override { return active; }
    void activateSelf() override { calls.push_back("activateSelf"); }
    void yieldActivation(std::int32_t to) override { calls.push_back(fmt::format("yield {}", to)); }
    bool activateFromSelf(std::int32_t to) override {
        calls.push_back(fmt::format("activateFromSelf {}", to));
        return activateFromSelfSucceeds;
    }
    bool activate(std::int32_t to) override {
        calls.push_back(fmt::format("activate {}", to));
        return running.contains(to);
    }
    std::optional<platform::RunningApplication> frontmostApplication() const override {
        return frontmost ? application(*frontmost) : std::nullopt;
    }
    std::optional<platform::RunningApplication> application(std::int32_t of) const override {
        if (of == pid) {
            return platform::RunningApplication{pid, "com.example.self", "", false};
        }
        auto found = running.find(of);
        return found == running.end() ? std::nullopt : std::optional(found->second);
    }
    [[nodiscard]] platform::Subscription observeTermination(TerminationHandler handler) override {
        auto held = std::make_shared<TerminationHandler>(std::move(handler));
        observers_.push_back(held);
        return platform::Subscription([held] { *held = nullptr; });
    }

private:
    std::vector<std::shared_ptr<TerminationHandler>> observers_;
};

} // namespace kestrova::fixtures
