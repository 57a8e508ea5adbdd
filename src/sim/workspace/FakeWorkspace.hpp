#pragma once

#include "platform/workspace/Workspace.hpp"

#include <atomic>
#include <map>
#include <mutex>

namespace kestrova::sim {

/// A workspace whose applications, front application, VoiceOver state and screens a test sets.
/// Notices go to each observer's queue; VoiceOver changes are told on the thread that makes them.
class FakeWorkspace final : public platform::Workspace {
public:
    /// Starts `application` and tells the launch observers.
    void launch(platform::RunningApplication application);
    /// Ends the application and tells the termination observers.
    void terminate(std::int32_t pid);
    void setVoiceOver(bool enabled);
    void setScreens(std::vector<platform::ScreenFrame> screens);

    std::optional<platform::RunningApplication> frontmostApplication() override;
    std::vector<platform::RunningApplication>
    runningApplications(const std::string& bundleIdentifier) override;
    std::optional<platform::RunningApplication> runningApplication(std::int32_t pid) override;
    bool activate(std::int32_t pid) override;
    [[nodiscard]] platform::Subscription observe(platform::ApplicationNotice notice,
                                                 std::shared_ptr<platform::WorkQueue> queue,
                                                 ApplicationHandler handler) override;
    bool isVoiceOverEnabled() override;
    [[nodiscard]] platform::Subscription observeVoiceOver(std::function<void()> changed) override;
    std::vector<platform::ScreenFrame> screens() override;

private:
    struct Observer {
        platform::ApplicationNotice notice;
        std::shared_ptr<platform::WorkQueue> queue;
        ApplicationHandler handler;
        std::atomic<bool> active{true};
    };
    struct VoiceOverObserver {
        std::function<void()> changed;
        std::atomic<bool> active{true};
    };

    void tell(platform::ApplicationNotice notice, const platform::RunningApplication& application);

    std::mutex mutex_;
    std::map<std::int32_t, platform::RunningApplication> running_;
    std::optional<std::int32_t> frontmost_;
    bool voiceOver_ = false;
    std::vector<platform::ScreenFrame> screens_{{0, 0, 1440, 900}};
    std::vector<std::weak_ptr<Observer>> observers_;
    std::vector<std::weak_ptr<VoiceOverObserver>> voiceOverObservers_;
};

} // namespace kestrova::sim
