/*
 * Decides on each `update` whether the pill shows, from the trust, the last self-check, onboarding
 * and Mail's snapshot. `start` looks once and then lets a repeating timer call `update`; other
 * callers may do so in between. A click on the pill comes back through the handler set in `make`.
 */
#include "app/status/PillProblemMonitor.hpp"

#include <variant>

namespace kestrova {

std::shared_ptr<PillProblemMonitor> PillProblemMonitor::make(Ports ports, Setup setup) {
    auto monitor = std::make_shared<PillProblemMonitor>(Passkey{}, std::move(ports), std::move(setup));
    // Set here and not in the constructor, since a weak pointer needs the shared owner to exist
    // first.
    monitor->ports_.pill->setOnAction(
        [weak = std::weak_ptr<PillProblemMonitor>(monitor)](const ProblemPill& problem) {
            const auto self = weak.lock();
            if (self && std::holds_alternative<ProblemPill::AccessibilityLost>(problem.value)) {
                self->setup_.openAccessibilitySheet();
            }
        });
    return monitor;
}

PillProblemMonitor::PillProblemMonitor(Passkey, Ports ports, Setup setup)
    : ports_(std::move(ports)), setup_(std::move(setup)), wasTrusted_(setup_.wasTrusted) {}

void PillProblemMonitor::start() {
    // A second start keeps the running timer.
    if (timer_) {
        return;
    }
    timer_ = ports_.mainQueue->scheduleRepeating(Duration::seconds(interval), Duration(),
                                                 [weak = weak_from_this()] {
                                                     if (const auto self = weak.lock()) {
                                                         self->update();
                                                     }
                                                 });
    update();
}

void PillProblemMonitor::update() {
    const bool trusted = ports_.permission->isTrusted();
    const bool regained = trusted && !wasTrusted_;
    // Stored before the callback runs, so an `update` made from inside it doesn't report the same
    // return twice. From false to true reports once; the next look finds true both times.
    wasTrusted_ = trusted;
    if (regained) {
        setup_.accessibilityRegained();
    }
    const MailSnapshot mail = ports_.mail();
    const std::optional<ProblemPill> problem =
        ProblemPill::choose(trusted, selfCheck_, setup_.onboardingFinished(), mail.isFrontmost);
    const bool stepsAside = ports_.keyboardElsewhere && ports_.keyboardElsewhere();
    // Without a window frame there is nothing to place the pill on, so it hides even with a
    // problem.
    if (!problem || !mail.windowFrame || stepsAside) {
        ports_.pill->hide();
        return;
    }
    ports_.pill->show(*problem, *mail.windowFrame);
}

} // namespace kestrova
