#include "ui/ports/QtApplication.hpp"

#include <QApplication>

namespace kestrova::ui {

QtApplication::QtApplication() : context_(std::make_unique<QObject>()) {
    QApplication::setQuitOnLastWindowClosed(false);
    // Alerts and windows without a title of their own are titled with it, and the window manager
    // groups the windows under it; left alone it would be the program file's name.
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, context_.get(), [this] {
        if (!exited_ && willTerminate_) {
            willTerminate_();
        }
    });
}

QtApplication::~QtApplication() = default;

int QtApplication::run() {
    // A nested loop (a modal alert, a posting's wait) may have taken the request to end that came
    // before this loop ran; it ends this one all the same.
    if (ending_ && !exitQueued_) {
        endLoop(status_);
    }
    return QApplication::exec();
}

void QtApplication::terminate() {
    endLoop(0);
}

void QtApplication::exit(int status) {
    exited_ = true;
    endLoop(status);
}

void QtApplication::endLoop(int status) {
    ending_ = true;
    status_ = status;
    exitQueued_ = true;
    QMetaObject::invokeMethod(
        context_.get(),
        [this, status] {
            exitQueued_ = false;
            QCoreApplication::exit(status);
        },
        Qt::QueuedConnection);
}

} // namespace kestrova::ui
