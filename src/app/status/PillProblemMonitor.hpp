#pragma once

// Once onboarding is finished, tells the user on a pill over Mail when Kestrova's keys stopped
// working: Accessibility was taken away (with "Turn On"), or the self-check turned Commands off.
// Checks every 2 s, after each Mail snapshot and after each self-check; says once when the
// permission comes back. Main thread only.

#include "app/onboarding/MailSnapshot.hpp"
#include "app/panels/KeyboardElsewhere.hpp"
#include "app/status/ProblemMonitor.hpp"
#include "app/status/ProblemPillPanel.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class PillProblemMonitor final : public ProblemMonitor,
                                 public std::enable_shared_from_this<PillProblemMonitor> {
    struct Passkey {};

public:
    static constexpr double interval = 2.0;

    struct Ports {
        std::shared_ptr<AccessibilityPermission> permission;
        /// Mail's latest snapshot, as the Mail watcher last recorded it.
        std::function<MailSnapshot()> mail;
        std::shared_ptr<ProblemPillPanel> pill;
        std::shared_ptr<platform::MainQueue> mainQueue;
        /// While another window has the keyboard the pill is hidden, as while Mail is away, and it is
        /// announced again on its return.
        KeyboardElsewhere keyboardElsewhere;
    };

    static std::shared_ptr<PillProblemMonitor> make(Ports ports, Setup setup);
    PillProblemMonitor(Passkey, Ports ports, Setup setup);

    void update() override;
    void start() override;
    void setSelfCheck(const SelfCheckReport& report) override { selfCheck_ = report; }

private:
    Ports ports_;
    Setup setup_;
    std::optional<SelfCheckReport> selfCheck_;
    bool wasTrusted_;
    std::optional<platform::RepeatingTimer> timer_;
};

} // namespace kestrova
