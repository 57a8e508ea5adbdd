#pragma once

#include "app/diagnostics/DiagnosticsReportPresenter.hpp"
#include "platform/automation/AutomationPermissions.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrova::fixtures {

/// Answers every question with `status` and counts them.
class RecordingAutomation final : public platform::AutomationPermissions {
public:
    std::int32_t determine(const std::string&, bool) override {
        ++asked;
        return status;
    }

    std::atomic<std::int32_t> status{platform::AutomationStatus::granted};
    std::atomic<int> asked{0};
};

/// Keeps every report shown, and whether it was shown on the main thread.
class RecordingPresenter final : public DiagnosticsReportPresenter {
public:
    explicit RecordingPresenter(std::shared_ptr<platform::MainQueue> mainQueue)
        : mainQueue_(std::move(mainQueue)) {}

    void show(const DiagnosticsReport& report) override {
        shown.push_back(report);
        onMainThread.push_back(mainQueue_->isMainThread());
    }

    std::vector<DiagnosticsReport> shown;
    std::vector<bool> onMainThread;

private:
    std::shared_ptr<platform::MainQueue> mainQueue_;
};

} // namespace kestrova::fixtures
