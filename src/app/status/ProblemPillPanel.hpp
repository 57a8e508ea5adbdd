#pragma once

// The problem pill: centred on Mail's window, 64 points below its top, saying what stopped
// Kestrova's keys. It is announced each time it comes in, not when its problem changes while it
// shows. Main thread only.

#include "app/ports/Announcer.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/status/ProblemPillView.hpp"
#include "core/onboarding/ProblemPill.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class ProblemPillPanel : public std::enable_shared_from_this<ProblemPillPanel> {
    struct Passkey {};

public:
    /// Points between the top of Mail's window and the top of the pill.
    static constexpr double topInset = 64;

    struct Ports {
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<Announcer> announcer;
    };

    static std::shared_ptr<ProblemPillPanel> make(std::shared_ptr<ProblemPillView> view, Ports ports);
    ProblemPillPanel(Passkey, std::shared_ptr<ProblemPillView> view, Ports ports);

    /// The pill's frame of `size` over Mail's window; origin in whole points, halves away from zero.
    static platform::AXRect frame(const platform::AXRect& mailFrame, const platform::AXSize& size);

    /// Shows `problem` over Mail's window, or updates the pill that shows.
    void show(const ProblemPill& problem, const platform::AXRect& mailFrame);
    void hide();

    /// Told the problem shown when the user clicks the pill's button.
    void setOnAction(std::function<void(const ProblemPill&)> onAction) { onAction_ = std::move(onAction); }
    const std::optional<ProblemPill>& problem() const { return problem_; }

private:
    void clicked();

    std::shared_ptr<ProblemPillView> view_;
    Ports ports_;
    std::function<void(const ProblemPill&)> onAction_;
    std::optional<ProblemPill> problem_;
};

} // namespace kestrova
