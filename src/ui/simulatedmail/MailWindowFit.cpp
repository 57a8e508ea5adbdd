/*
 * Fits a window into its screen's available area through an event filter that is the window's
 * child and so is destroyed with it. Each show fits it, and if no frame is known by then, the
 * first move or resize that has one fits it again.
 */
#include "ui/simulatedmail/MailWindowFit.hpp"

#include <QEvent>
#include <QScreen>
#include <algorithm>

namespace kestrova::ui {

void MailWindowFit::keep(QWidget& window) {
    fit(window);
    window.installEventFilter(new MailWindowFit(&window));
}

QRect MailWindowFit::fitted(QRect frame, const QRect& area) {
    frame.setSize(frame.size().boundedTo(area.size()));
    // The furthest left that fits is the area's end less the width: in an area from 0 to 1920, a
    // frame 800 wide at 1500 moves to 1120.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
}

void MailWindowFit::fit(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (available.contains(frame)) {
        return;
    }
    const QRect inside = fitted(frame, available);
    // A widget's size leaves out its frame, so it gives up only the difference: a frame 40 too
    // tall takes 40 off the window.
    window.resize(window.size() - (frame.size() - inside.size()));
    // A top-level window's position is its frame's.
    window.move(inside.topLeft());
}

bool MailWindowFit::eventFilter(QObject* watched, QEvent* event) {
    auto& window = static_cast<QWidget&>(*watched);
    switch (event->type()) {
    case QEvent::Show:
        fit(window);
        // Only the window manager's first framing is waited for, not later moves of the window.
        framePending_ = window.frameGeometry() == window.geometry();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (framePending_ && window.frameGeometry() != window.geometry()) {
            // Cleared first, since the fit's own resize and move come back through this filter.
            framePending_ = false;
            fit(window);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace kestrova::ui
