/*
 * Holds the content last shown and compares each new one with it, which tells a real change from a
 * card that only moved. A show passes through rebuilding, measuring, placing and ordering front,
 * and ends with the announcement. Button presses travel from the view through the panel to the
 * public handlers.
 */
#include "app/onboarding/CoachCardPanel.hpp"

#include "app/panels/CardPlacement.hpp"
#include "app/panels/ShadowRefresh.hpp"

#include <utility>

namespace kestrova {

CoachCardPanel::CoachCardPanel(Ports ports) : ports_(std::move(ports)) {}

std::shared_ptr<CoachCardPanel> CoachCardPanel::make(Ports ports) {
    std::shared_ptr<CoachCardPanel> panel(new CoachCardPanel(std::move(ports)));
    // The panel owns the view and the view keeps these actions, so a strong reference here would
    // form a cycle and neither would be freed.
    const std::weak_ptr<CoachCardPanel> weak = panel;
    panel->ports_.view->setActions({
        .skip =
            [weak] {
                const auto held = weak.lock();
                // The handler is looked up at the press, so it may be set after make has returned,
                // or not at all.
                if (held && held->onSkip) {
                    held->onSkip();
                }
            },
        .notNow =
            [weak] {
                if (const auto held = weak.lock()) {
                    held->answer(false);
                }
            },
        .startAtLogin =
            [weak] {
                if (const auto held = weak.lock()) {
                    held->answer(true);
                }
            },
    });
    return panel;
}

void CoachCardPanel::show(const CoachContent& content, const platform::AXRect& over) {
    CoachCardView& view = *ports_.view;
    const bool changed = content_ != content;
    if (changed) {
        content_ = content;
        view.rebuild(content);
    }
    // Measured after any rebuild, since the height depends on the views of the current content.
    view.setFrame(frame(over, view.fittingHeight()));
    if (!view.isVisible()) {
        view.orderFrontRegardless();
        ShadowRefresh::refreshShadow(ports_.view, *ports_.schedule);
    }
    if (changed) {
        const std::string text = announcement(content);
        view.setAccessibilityLabel(text);
        ports_.announcer->announce(text, Announcer::highPriority);
    }
}

void CoachCardPanel::orderOut() {
    ports_.view->orderOut();
}

platform::AXRect CoachCardPanel::frame(const platform::AXRect& mailWindow, double fittingHeight) {
    const double right = mailWindow.origin.x + mailWindow.size.width;
    const double top = mailWindow.origin.y + mailWindow.size.height;
    // For a Mail window at (100, 100) of 1200 by 800 and a card 200 high, right is 1300 and top
    // 900, so the corner asked for is (936, 636).
    return CardPlacement::frame({right - width - rightInset, top - fittingHeight - topInset},
                                {width, fittingHeight});
}

std::vector<bool> CoachCardPanel::progressDots(const CoachContent::Step& step) {
    std::vector<bool> dots;
    for (std::size_t index = 0; index < step.steps.size(); ++index) {
        // Position 1 of three steps gives true, true, false.
        dots.push_back(index <= step.position);
    }
    return dots;
}

std::string CoachCardPanel::announcement(const CoachContent& content) {
    if (const auto* step = std::get_if<CoachContent::Step>(&content.value)) {
        const TourStep& shown = step->steps.at(step->position);
        return shown.title + ". " + shown.detail;
    }
    return "Done. Start Kestrova at login?";
}

void CoachCardPanel::answer(bool startAtLogin) const {
    if (onLoginAnswer) {
        // The checkbox is read at the press, before the handler can clear the card.
        onLoginAnswer(startAtLogin, ports_.view->installsUpdates());
    }
}

} // namespace kestrova
