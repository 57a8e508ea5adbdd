/*
 * Passes a beep on to Qt's application-wide one and keeps no state.
 */
#include "ui/ports/DesktopFeedbackPorts.hpp"

#include <QApplication>

namespace kestrova::ui {

void QtBeeper::beep() {
    QApplication::beep();
}

} // namespace kestrova::ui
