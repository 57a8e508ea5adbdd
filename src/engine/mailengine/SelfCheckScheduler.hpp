#pragma once

// The engine's self-check of Mail: up to three attempts a few seconds apart at a Mail that may
// still be starting, each recording Mail's menus on the self-check queue and judged on the main
// thread. A self-check begun makes every older one stale. Main thread only.

#include "core/reports/SelfCheck.hpp"
#include "core/support/Duration.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class MailAdapterState;

namespace platform {
class Accessibility;
class Clock;
class FileSource;
class MainQueue;
class SerialQueue;
class SystemFacts;
class Workspace;
struct RunningApplication;
} // namespace platform

class SelfCheckScheduler {
public:
    struct Context {
        platform::Accessibility& ax;
        platform::Clock& clock;
        platform::Workspace& workspace;
        const platform::FileSource& files;
        const platform::SystemFacts& system;
        /// Learns Mail's texts from every recording, even one to be retried.
        MailAdapterState& mailState;
        std::shared_ptr<platform::MainQueue> mainQueue;
        std::shared_ptr<platform::SerialQueue> queue;
        /// Work that comes back to the main queue runs only while its owner lives.
        std::weak_ptr<const void> owner;
        /// Told each accepted report.
        std::function<void(const SelfCheckReport&)> accepted;
    };

    explicit SelfCheckScheduler(Context context);

    /// Starts attempt `attempt` of a self-check of `mail` after `delay`; attempt 1 begins
    /// a new self-check, which makes every older one stale.
    void schedule(const platform::RunningApplication& mail, Duration delay, int attempt);
    const std::optional<SelfCheckReport>& report() const { return report_; }
    void setReport(std::optional<SelfCheckReport> report) { report_ = std::move(report); }
    /// Whether a Command the report turned off may ask for a fresh self-check now: at most once
    /// per 30 s. A yes counts as the asking.
    bool mayRecheck();

private:
    struct Attempt;
    void finish(const platform::RunningApplication& mail, std::int64_t generation, int attempt,
                const Attempt& result);

    Context context_;
    std::optional<SelfCheckReport> report_;
    /// Counts self-checks begun; an attempt of an older one is stale.
    std::int64_t generation_ = 0;
    /// When a turned-off Command last asked for a self-check, seconds since 1970.
    std::optional<double> lastRecheck_;
};

} // namespace kestrova
