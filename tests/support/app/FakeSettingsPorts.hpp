#pragma once

// The Settings model's own ports, with what they were asked kept for the test: a key monitor a
// test sends presses through, a login item whose answers it sets, and Mail reads that answer when
// the test says.

#include "app/settings/KeyMonitor.hpp"
#include "app/settings/LoginItem.hpp"
#include "app/settings/SettingsMailReads.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

class FakeKeyMonitor final : public KeyMonitor {
public:
    /// Whether the key-down goes on to its window.
    bool send(const MonitoredKeyDown& event) {
        const std::vector<std::shared_ptr<Handler>> handlers = handlers_;
        bool goesOn = true;
        for (const auto& handler : handlers) {
            if (*handler && (*handler)(event)) {
                goesOn = false;
            }
        }
        return goesOn;
    }
    std::size_t activeMonitors() const {
        std::size_t active = 0;
        for (const auto& handler : handlers_) {
            active += *handler ? 1 : 0;
        }
        return active;
    }

    [[nodiscard]] platform::Subscription addLocalKeyDownMonitor(Handler handler) override {
        auto held = std::make_shared<Handler>(std::move(handler));
        handlers_.push_back(held);
        return platform::Subscription([held] { *held = nullptr; });
    }

private:
    std::vector<std::shared_ptr<Handler>> handlers_;
};

/// Registering moves to `afterRegister` unless `failure` is set; unregistering to notRegistered.
class FakeLoginItem final : public LoginItem {
public:
    Status status() override { return current; }
    std::optional<std::string> registerItem() override {
        calls.push_back("register");
        if (!failure) {
            current = afterRegister;
        }
        return failure;
    }
    std::optional<std::string> unregisterItem() override {
        calls.push_back("unregister");
        if (!failure) {
            current = Status::notRegistered;
        }
        return failure;
    }
    void openSettings() override { calls.push_back("openSettings"); }

    Status current = Status::notRegistered;
    Status afterRegister = Status::enabled;
    std::optional<std::string> failure;
    std::vector<std::string> calls;
};

/// Each read waits until the test answers it; `answerAtOnce` makes them answer inside the call.
class FakeMailReads final : public SettingsMailReads {
public:
    std::optional<SelfCheckReport> selfCheckReport() const override { return report; }
    LayoutFallback keyboardLayout() const override { return layout; }
    std::string currentContextLabel() override { return contextLabel; }
    void readMailboxes(std::function<void(const Mailboxes&)> completion) override {
        ++mailboxReads;
        answerOrKeep(std::move(completion), pendingMailboxes);
    }
    void readFilingMailboxes(std::function<void(const Mailboxes&)> completion) override {
        ++filingReads;
        answerOrKeep(std::move(completion), pendingFiling);
    }
    void readFlagNames(std::function<void(const FlagNames&)> completion) override {
        if (answerAtOnce) {
            completion(flagNames);
        } else {
            pendingFlags.push_back(std::move(completion));
        }
    }

    /// Answers every waiting read of that kind with `answer`.
    template <typename Answer>
    static void answer(std::vector<std::function<void(const Answer&)>>& pending, const Answer& value) {
        auto waiting = std::move(pending);
        pending.clear();
        for (auto& completion : waiting) {
            completion(value);
        }
    }

    std::optional<SelfCheckReport> report;
    LayoutFallback layout = LayoutFallback::none();
    std::string contextLabel;
    bool answerAtOnce = false;
    Mailboxes atOnce;
    FlagNames flagNames;
    int mailboxReads = 0;
    int filingReads = 0;
    std::vector<std::function<void(const Mailboxes&)>> pendingMailboxes;
    std::vector<std::function<void(const Mailboxes&)>> pendingFiling;
    std::vector<std::function<void(const FlagNames&)>> pendingFlags;

private:
    void answerOrKeep(std::function<void(const Mailboxes&)> completion,
                      std::vector<std::function<void(const Mailboxes&)>>& pending) {
        if (answerAtOnce) {
            completion(atOnce);
        } else {
            pending.push_back(std::move(completion));
        }
    }
};

} // namespace kestrova::fixtures
