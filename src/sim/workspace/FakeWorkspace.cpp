/*
 * Keeps the running applications by pid and turns changes to them into notices. launch, terminate
 * and activate change the state under the mutex, copy the application out and call tell only after
 * unlocking, because tell takes the same mutex to gather the observers. The lists hold observers
 * weakly, so an observer lasts only while its subscription, or a notice on its way, holds it.
 */
#include "sim/workspace/FakeWorkspace.hpp"

namespace kestrova::sim {

using platform::ApplicationNotice;
using platform::RunningApplication;

namespace {

/// The live entries of a list of weak observers, dropping the dead ones.
template <typename Observer>
std::vector<std::shared_ptr<Observer>> live(std::vector<std::weak_ptr<Observer>>& list) {
    std::vector<std::shared_ptr<Observer>> found;
    // Dropping expired entries on each pass keeps the list from growing as subscriptions come and
    // go.
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : list) {
        // An entry may still be held by a queued notice after its subscription ended, so the flag
        // is checked as well. The strong pointers returned keep the observers alive once the mutex
        // is released.
        if (auto observer = weak.lock(); observer && observer->active) {
            found.push_back(std::move(observer));
        }
    }
    return found;
}

} // namespace

void FakeWorkspace::launch(RunningApplication application) {
    {
        std::lock_guard lock(mutex_);
        application.isTerminated = false;
        // Replaces any entry with the same pid and leaves the front application as it was; only
        // activate changes that.
        running_[application.pid] = application;
    }
    tell(ApplicationNotice::launched, application);
}

void FakeWorkspace::terminate(std::int32_t pid) {
    RunningApplication application;
    {
        std::lock_guard lock(mutex_);
        const auto found = running_.find(pid);
        // An unknown pid changes nothing and sends no notice.
        if (found == running_.end()) {
            return;
        }
        application = found->second;
        application.isTerminated = true;
        running_.erase(found);
        // Keeps the rule that the front pid is always a running one, which frontmostApplication
        // relies on.
        if (frontmost_ == pid) {
            frontmost_.reset();
        }
    }
    tell(ApplicationNotice::terminated, application);
}

bool FakeWorkspace::activate(std::int32_t pid) {
    RunningApplication application;
    {
        std::lock_guard lock(mutex_);
        const auto found = running_.find(pid);
        if (found == running_.end()) {
            return false;
        }
        application = found->second;
        frontmost_ = pid;
    }
    // Told even when the application was already in front.
    tell(ApplicationNotice::activated, application);
    return true;
}

void FakeWorkspace::tell(ApplicationNotice notice, const RunningApplication& application) {
    std::vector<std::shared_ptr<Observer>> told;
    {
        std::lock_guard lock(mutex_);
        told = live(observers_);
    }
    for (const auto& observer : told) {
        if (observer->notice == notice) {
            observer->queue->async([observer, application] {
                // Checked again when the queue gets to it, since the subscription may have ended
                // after the notice was queued.
                if (observer->active) {
                    observer->handler(application);
                }
            });
        }
    }
}

void FakeWorkspace::setVoiceOver(bool enabled) {
    std::vector<std::shared_ptr<VoiceOverObserver>> told;
    {
        std::lock_guard lock(mutex_);
        // Setting the state it already has tells no one.
        if (voiceOver_ == enabled) {
            return;
        }
        voiceOver_ = enabled;
        told = live(voiceOverObservers_);
    }
    // Called unlocked, so an observer may ask isVoiceOverEnabled, which takes the mutex and sees
    // the new state.
    for (const auto& observer : told) {
        observer->changed();
    }
}

void FakeWorkspace::setScreens(std::vector<platform::ScreenFrame> screens) {
    std::lock_guard lock(mutex_);
    screens_ = std::move(screens);
}

std::optional<RunningApplication> FakeWorkspace::frontmostApplication() {
    std::lock_guard lock(mutex_);
    if (!frontmost_) {
        return std::nullopt;
    }
    // The lookup cannot miss: activate sets only a pid it found running, and terminate clears it
    // together with the entry.
    return running_.at(*frontmost_);
}

std::vector<RunningApplication> FakeWorkspace::runningApplications(const std::string& bundleIdentifier) {
    std::lock_guard lock(mutex_);
    std::vector<RunningApplication> found;
    for (const auto& [pid, application] : running_) {
        if (application.bundleIdentifier == bundleIdentifier) {
            found.push_back(application);
        }
    }
    return found;
}

std::optional<RunningApplication> FakeWorkspace::runningApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    const auto found = running_.find(pid);
    return found == running_.end() ? std::nullopt : std::optional(found->second);
}

platform::Subscription FakeWorkspace::observe(ApplicationNotice notice,
                                              std::shared_ptr<platform::WorkQueue> queue,
                                              ApplicationHandler handler) {
    auto observer = std::make_shared<Observer>();
    observer->notice = notice;
    observer->queue = std::move(queue);
    observer->handler = std::move(handler);
    {
        std::lock_guard lock(mutex_);
        observers_.push_back(observer);
    }
    // This closure holds the observer's lasting strong reference, as the list has only a weak one,
    // so dropping the subscription at once would end the observation.
    return platform::Subscription([observer] { observer->active = false; });
}

bool FakeWorkspace::isVoiceOverEnabled() {
    std::lock_guard lock(mutex_);
    return voiceOver_;
}

platform::Subscription FakeWorkspace::observeVoiceOver(std::function<void()> changed) {
    auto observer = std::make_shared<VoiceOverObserver>();
    observer->changed = std::move(changed);
    {
        std::lock_guard lock(mutex_);
        voiceOverObservers_.push_back(observer);
    }
    return platform::Subscription([observer] { observer->active = false; });
}

std::vector<platform::ScreenFrame> FakeWorkspace::screens() {
    std::lock_guard lock(mutex_);
    return screens_;
}

} // namespace kestrova::sim
