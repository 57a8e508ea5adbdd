/*
 * Shows a frameless, translucent card above other windows without asking for the keyboard, filled
 * edge to edge by a glass background that the window owns as its Qt parent.
 */
#include "ui/panels/ReminderWindow.hpp"

#include "ui/panels/WindowManager.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QVBoxLayout>

namespace kestrova::ui {

ReminderWindow::ReminderWindow(double cornerRadius)
    // A tool tip's window type, as the toast's: no platform makes it the active window on showing.
    : QWidget(nullptr, WindowManager::panelFlags(PanelRole::card, Qt::ToolTip | Qt::FramelessWindowHint |
                                                                      Qt::WindowStaysOnTopHint |
                                                                      Qt::WindowDoesNotAcceptFocus)),
      background_(new GlassBackground(cornerRadius, this)) {
    // Lets what lies behind the window show through outside the background's rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background_);
    WindowManager::floatOverMail(*this, PanelRole::card);
}

void ReminderWindow::setFrame(const platform::AXRect& frame) {
    WindowManager::place(*this, ScreenCoordinates::current().toQt(frame));
}

// Unlike `KeyPanel::orderFrontAndMakeKey`, this makes no `activateWindow` call, so raising the
// card does not ask for the focus of the window being typed in.
void ReminderWindow::orderFrontRegardless() {
    show();
    raise();
}

void ReminderWindow::setAccessibilityLabel(const std::string& label) {
    setAccessibleName(QString::fromStdString(label));
}

} // namespace kestrova::ui
