#include "app/status/ProblemPillPanel.hpp"

#include <cmath>

namespace kestrova {

std::shared_ptr<ProblemPillPanel> ProblemPillPanel::make(std::shared_ptr<ProblemPillView> view,
                                                         std::shared_ptr<Announcer> announcer) {
    auto panel = std::make_shared<ProblemPillPanel>(Passkey{}, std::move(view), std::move(announcer));
    panel->view_->setOnClick([weak = std::weak_ptr<ProblemPillPanel>(panel)] {
        if (const auto self = weak.lock()) {
            self->clicked();
        }
    });
    return panel;
}

ProblemPillPanel::ProblemPillPanel(Passkey, std::shared_ptr<ProblemPillView> view,
                                   std::shared_ptr<Announcer> announcer)
    : view_(std::move(view)), announcer_(std::move(announcer)) {}

platform::AXRect ProblemPillPanel::frame(const platform::AXRect& mailFrame, const platform::AXSize& size) {
    const double x = mailFrame.origin.x + mailFrame.size.width / 2 - size.width / 2;
    const double y = mailFrame.origin.y + mailFrame.size.height - size.height - topInset;
    return {{std::round(x), std::round(y)}, size};
}

void ProblemPillPanel::show(const ProblemPill& problem, const platform::AXRect& mailFrame) {
    if (problem_ != problem) {
        problem_ = problem;
        view_->setTexts(problem.message(), problem.actionTitle());
    }
    const std::optional<platform::AXSize> size = view_->layOut();
    if (!size) {
        return;
    }
    view_->setFrame(frame(mailFrame, *size));
    if (!view_->isVisible()) {
        view_->orderFront();
        announcer_->announce(problem.message(), Announcer::highPriority);
    }
}

void ProblemPillPanel::hide() {
    problem_.reset();
    view_->orderOut();
}

void ProblemPillPanel::clicked() {
    if (problem_ && onAction_) {
        onAction_(*problem_);
    }
}

} // namespace kestrova
