/*
 * Copies the on-screen places of followed windows and their message lists into the model. Widget
 * events and the platform window's signals both end in `report`, which measures afresh, compares
 * with what it last reported and changes the model only on a difference. A window has to be
 * followed before its list is.
 */
#include "ui/simulatedmail/MailWindowPlaces.hpp"

#include <QEvent>
#include <QWindow>

namespace kestrova::ui {

namespace {

sim::MailFrame mailFrame(const QRect& rect) {
    return {static_cast<double>(rect.x()), static_cast<double>(rect.y()), static_cast<double>(rect.width()),
            static_cast<double>(rect.height())};
}

} // namespace

MailWindowPlaces::MailWindowPlaces(sim::MailModel& model) : model_(model) {}

void MailWindowPlaces::follow(QWidget& window, sim::MailWindowId id) {
    // Following a window again replaces its entry, which forgets its list and the places last
    // reported.
    followed_.insert_or_assign(&window, Followed{id});
    window.installEventFilter(this);
    connect(&window, &QObject::destroyed, this, [this, &window] { followed_.erase(&window); });
    // The window system may move a shown window without the widget hearing of it: its platform
    // window tells.
    window.winId();
    // The call to `winId` makes the platform window; before that the handle can be null.
    QWindow* handle = window.windowHandle();
    for (const auto signal :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged}) {
        connect(handle, signal, this, [this, &window] { report(window); });
    }
    report(window);
}

void MailWindowPlaces::followList(QAbstractScrollArea& list, sim::MailWindowId id) {
    QWidget* window = list.window();
    const auto found = followed_.find(window);
    // A list in a window that is not followed, or is followed under another id, is ignored.
    if (found == followed_.end() || found->second.id != id) {
        return;
    }
    found->second.list = &list;
    // The viewport moves within the window when any widget between them moves or resizes.
    for (QWidget* widget = list.viewport(); widget != nullptr && widget != window;
         widget = widget->parentWidget()) {
        widget->installEventFilter(this);
    }
    report(*window);
}

bool MailWindowPlaces::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (auto* widget = qobject_cast<QWidget*>(watched);
        widget != nullptr && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
        report(*widget->window());
    }
    return false;
}

void MailWindowPlaces::report(QWidget& window) {
    const auto found = followed_.find(&window);
    // A hidden window keeps its last reported place; its show event reports it again.
    if (found == followed_.end() || !window.isVisible()) {
        return;
    }
    Followed& followed = found->second;
    // Qt's global coordinates are the window server's: origin at the top left, y downward.
    const QRect frame = window.frameGeometry();
    std::optional<sim::MailFrame> listArea;
    if (followed.list != nullptr) {
        const QWidget* viewport = followed.list->viewport();
        // The area is measured from the frame's corner, title bar included: a viewport at 340, 180
        // on screen in a frame at 100, 50 is reported at 240, 130.
        listArea = mailFrame(QRect(viewport->mapToGlobal(QPoint(0, 0)) - frame.topLeft(), viewport->size()));
    }
    if (followed.frame == mailFrame(frame) && followed.listArea == listArea) {
        return;
    }
    // Stored before the model changes, so a report of the same place made during the change stops
    // at the comparison above.
    followed.frame = mailFrame(frame);
    followed.listArea = listArea;
    model_.change([&](sim::MailState& state) {
        for (sim::MailWindow& shown : state.windows) {
            if (shown.id != followed.id) {
                continue;
            }
            shown.frame = followed.frame;
            // Without a followed list the viewer keeps the area it already has.
            if (auto* viewer = std::get_if<sim::MailViewer>(&shown.content); viewer && listArea) {
                viewer->listArea = listArea;
            }
        }
    });
}

} // namespace kestrova::ui
