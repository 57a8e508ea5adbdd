#pragma once

// The panel that draws the feedback slot near the bottom of Mail's window: it lays out a toast or
// the prefix legend, places the window, fades it out and runs the legend's countdown bar.

#include "app/feedback/FeedbackPanelView.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/ports/Screens.hpp"
#include "app/ports/SystemPreferences.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

class FeedbackPanel : public std::enable_shared_from_this<FeedbackPanel> {
public:
    struct Ports {
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<Screens> screens;
        std::shared_ptr<SystemPreferences> preferences;
    };

    /// Points between the bottom of the area and the bottom of the panel.
    static constexpr double bottomInset = 48;
    static constexpr double legendRadius = 12;
    static constexpr double fadeSeconds = 0.2;
    /// Points the bar keeps from each side of the panel.
    static constexpr double barMargin = 12;
    static constexpr PanelInsets toastInsets{9, 16, 9, 16};
    static constexpr PanelInsets legendInsets{10, 14, 10, 14};

    static std::shared_ptr<FeedbackPanel> make(std::shared_ptr<FeedbackPanelView> view, Ports ports);
    FeedbackPanel(const FeedbackPanel&) = delete;
    FeedbackPanel& operator=(const FeedbackPanel&) = delete;

    /// Shows the toast as a capsule, without the bar, over `anchor` (the main screen's visible
    /// frame without one).
    void show(const Toast& toast, const std::optional<platform::AXRect>& anchor);
    /// Shows the legend with the bar running down over `timeout` seconds, wrapped to fit within the
    /// margins of its screen's visible frame.
    void showHUD(const KeyLabel& lead, const std::vector<PrefixLegendItem>& items, double timeout,
                 const std::optional<platform::AXRect>& anchor);
    /// Fades out, then orders out unless something was presented meanwhile.
    void hide();

    /// The panel's frame: centred on `area`, `bottomInset` above its bottom, kept 8 points inside
    /// the visible frame of the first screen meeting the area horizontally only, the left margin
    /// winning. Whole points, halves away from zero.
    static platform::AXRect frame(const platform::AXRect& area, const platform::AXSize& size,
                                  const std::vector<Screen>& screens);

    /// Raised by every presentation.
    int generation() const { return generation_; }

private:
    FeedbackPanel(std::shared_ptr<FeedbackPanelView> view, Ports ports);

    /// `anchor`, or the main screen's visible frame without one.
    std::optional<platform::AXRect> area(const std::optional<platform::AXRect>& anchor) const;
    void present(const platform::AXSize& fitting, const PanelInsets& insets, bool capsule,
                 const std::optional<platform::AXRect>& anchor);
    void runBar(double timeout);

    std::shared_ptr<FeedbackPanelView> view_;
    Ports ports_;
    int generation_ = 0;
    /// The window's width as last placed; 0 before the first placement.
    double width_ = 0;
};

} // namespace kestrova
