#include "ui/ports/QtApplication.hpp"

#include <QApplication>

namespace kestrova::ui {

QtApplication::QtApplication() : context_(std::make_unique<QObject>()) {
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, context_.get(), [this] {
        if (!exited_ && willTerminate_) {
            willTerminate_();
        }
    });
}

QtApplication::~QtApplication() = default;

int QtApplication::run() {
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
    QMetaObject::invokeMethod(
        context_.get(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}

} // namespace kestrova::ui
