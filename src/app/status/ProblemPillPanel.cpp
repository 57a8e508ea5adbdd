/*
 * Drives the pill's view: `show` writes the texts, lays the view out, places it and brings it in,
 * and `hide` takes it away. The remembered problem links these steps, deciding whether texts are
 * rewritten and what a click reports.
 */
#include "app/status/ProblemPillPanel.hpp"

#include "app/panels/CardPlacement.hpp"
#include "app/panels/ShadowRefresh.hpp"

namespace kestrova {

std::shared_ptr<ProblemPillPanel> ProblemPillPanel::make(std::shared_ptr<ProblemPillView> view, Ports ports) {
    auto panel = std::make_shared<ProblemPillPanel>(Passkey{}, std::move(view), std::move(ports));
    panel->view_->setOnClick([weak = std::weak_ptr<ProblemPillPanel>(panel)] {
        if (const auto self = weak.lock()) {
            self->clicked();
        }
    });
    return panel;
}

ProblemPillPanel::ProblemPillPanel(Passkey, std::shared_ptr<ProblemPillView> view, Ports ports)
    : view_(std::move(view)), ports_(std::move(ports)) {}

platform::AXRect ProblemPillPanel::frame(const platform::AXRect& mailFrame, const platform::AXSize& size) {
    // The origin is at the bottom left, so the top is y plus height. For Mail at (100, 50) sized
    // 1000 by 800 and a pill of 300 by 40, x is 450 and y is 746.
    const double x = mailFrame.origin.x + mailFrame.size.width / 2 - size.width / 2;
    const double y = mailFrame.origin.y + mailFrame.size.height - size.height - topInset;
    return CardPlacement::frame({x, y}, size);
}

void ProblemPillPanel::show(const ProblemPill& problem, const platform::AXRect& mailFrame) {
    if (problem_ != problem) {
        problem_ = problem;
        view_->setTexts(problem.message(), problem.actionTitle());
        view_->setAccessibilityLabel(problem.message());
    }
    const std::optional<platform::AXSize> size = view_->layOut();
    // Without a size the pill is neither placed nor announced; a later `show` tries the layout
    // again.
    if (!size) {
        return;
    }
    view_->setFrame(frame(mailFrame, *size));
    if (!view_->isVisible()) {
        view_->orderFrontRegardless();
        ShadowRefresh::refreshShadow(view_, *ports_.schedule);
        ports_.announcer->announce(problem.message(), Announcer::highPriority);
    }
}

void ProblemPillPanel::hide() {
    // Forgetting the problem makes the next `show` write its texts again, and a late click does
    // nothing.
    problem_.reset();
    view_->orderOut();
}

void ProblemPillPanel::clicked() {
    if (problem_ && onAction_) {
        onAction_(*problem_);
    }
}

} // namespace kestrova
