/*
 * Keeps a table of running applications and a front pid in memory and answers the `Activation`
 * queries from them. Tests change that state through `launch`, `terminate` and `bringToFront`; the
 * last two also run the subscribed handlers, synchronously and after the state has changed.
 * Requests only append a line to `calls`, so a test that wants a request to take effect has to
 * make the change itself.
 */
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
    // A bare pid that is not checked against `running`: `frontmostApplication` looks it up on each
    // call and gives nothing when no application has it.
    std::optional<std::int32_t> frontmost;
    std::map<std::int32_t, platform::RunningApplication> running;
    bool activateFromSelfSucceeds = true;
    std::vector<std::string> calls;

    /// Starts the application with `runningPid` (and, when asked, puts it in front).
    void launch(std::int32_t runningPid, bool inFront = false) {
        // Replaces any record already held for this pid. No observer hears of a launch, even with
        // `inFront`; use `bringToFront` for that.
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
        // Copied because the erase below invalidates `found`, and the observers still need the
        // record.
        platform::RunningApplication ended = found->second;
        ended.isTerminated = true;
        running.erase(found);
        if (frontmost == runningPid) {
            frontmost.reset();
        }
        tell(observers_, ended);
    }
    /// Puts an application with `bundleIdentifier` in front and tells the activation observers.
    void bringToFront(std::int32_t frontPid, const std::string& bundleIdentifier) {
        running[frontPid] = {frontPid, bundleIdentifier, "", false};
        frontmost = frontPid;
        tell(activationObservers_, running[frontPid]);
    }
    std::size_t observerCount() const { return live(observers_); }
    std::size_t activationObserverCount() const { return live(activationObservers_); }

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
        // Looks only at `running`, so the own pid (100 by default) gives false unless a test
        // launched it too.
        return running.contains(to);
    }
    std::optional<platform::RunningApplication> frontmostApplication() const override {
        return frontmost ? application(*frontmost) : std::nullopt;
    }
    std::optional<platform::RunningApplication> application(std::int32_t of) const override {
        // The own process is answered before the table, since `running` need not hold it.
        if (of == pid) {
            return platform::RunningApplication{pid, "com.example.self", "", false};
        }
        auto found = running.find(of);
        return found == running.end() ? std::nullopt : std::optional(found->second);
    }
    [[nodiscard]] platform::Subscription observeTermination(TerminationHandler handler) override {
        return add(observers_, std::move(handler));
    }
    [[nodiscard]] platform::Subscription observeActivation(ActivationHandler handler) override {
        return add(activationObservers_, std::move(handler));
    }

private:
    using Handlers = std::vector<std::shared_ptr<TerminationHandler>>;

    static platform::Subscription add(Handlers& handlers, TerminationHandler handler) {
        auto held = std::make_shared<TerminationHandler>(std::move(handler));
        handlers.push_back(held);
        // Ending empties the shared function and leaves its slot in the list. A copy of the list
        // made by `tell` points at the same function, so it sees the ending too.
        return platform::Subscription([held] { *held = nullptr; });
    }
    static void tell(const Handlers& observers, const platform::RunningApplication& application) {
        // The copy fixes who is visited: an observer added by a handler first hears the next
        // event, while one ended meanwhile is found empty and skipped.
        const Handlers handlers = observers; // a handler may add or end observers
        for (const auto& handler : handlers) {
            if (*handler) {
                (*handler)(application);
            }
        }
    }
    static std::size_t live(const Handlers& handlers) {
        // Ended observers keep their slots, so the list's size would count them: three added and
        // one ended gives 2.
        return static_cast<std::size_t>(std::count_if(handlers.begin(), handlers.end(),
                                                      [](const auto& handler) { return bool(*handler); }));
    }

    Handlers observers_;
    Handlers activationObservers_;
};

} // namespace kestrova::fixtures
