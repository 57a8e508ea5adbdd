/*
 * Copies the window's outer frame, title bar included, into the model from an event filter, which
 * runs before the window handles the event itself.
 */
#include "ui/desktop/MailViewerFrame.hpp"

#include "sim/mail/MailScenario.hpp"

#include <QEvent>

namespace kestrova::ui {

MailViewerFrame::MailViewerFrame(QWidget& window, sim::MailModel& model) : window_(window), model_(model) {
    window_.installEventFilter(this);
}

bool MailViewerFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Show counts too, so a window that appears and is never moved still reports its frame.
    if (watched == &window_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
        // Qt's global coordinates are the window server's: origin at the top left, y downward.
        const QRect frame = window_.frameGeometry();
        model_.setFrame(sim::MailScenario::viewer,
                        {static_cast<double>(frame.x()), static_cast<double>(frame.y()),
                         static_cast<double>(frame.width()), static_cast<double>(frame.height())});
    }
    // False passes the event on; true would keep it from the window.
    return false;
}

} // namespace kestrova::ui
