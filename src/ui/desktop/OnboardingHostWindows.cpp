#include "ui/desktop/OnboardingHostWindows.hpp"

#include "app/onboarding/AccessibilitySheetModel.hpp"
#include "app/onboarding/WelcomeSheet.hpp"
#include "ui/onboarding/AccessibilityView.hpp"
#include "ui/onboarding/WelcomeView.hpp"
#include "ui/panels/WindowManager.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace kestrova::ui {

namespace {

/// A titled window with only a close button around one view.
class HostWindow final : public QWidget, public OnboardingWindow {
public:
    HostWindow(QWidget* view, const QString& title, bool floating, QWidget* mail,
               std::function<void()> closedByUser)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               (floating ? Qt::WindowStaysOnTopHint : Qt::Widget)),
          mail_(mail), closedByUser_(std::move(closedByUser)) {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(view);
        adjustSize();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            move(screen->availableGeometry().center() - rect().center());
        }
        if (mail_) {
            mail_->installEventFilter(this);
        }
        bringForward();
    }

    void bringForward() override {
        // A window manager keeps a window above the one it stands for; without one, the raise
        // below puts it there.
        if (mail_) {
            mail_->winId();
            winId();
            windowHandle()->setTransientParent(mail_->windowHandle());
        }
        WindowManager::present(*this);
    }
    void close() override {
        closedByUser_ = nullptr;
        QWidget::close();
    }
    platform::AXRect frame() const override { return ScreenCoordinates::current().fromQt(geometry()); }
    void setTopLeft(const platform::AXPoint& topLeft) override {
        const QRect placed = ScreenCoordinates::current().toQt(
            {{topLeft.x, topLeft.y - height()}, {double(width()), double(height())}});
        move(placed.topLeft());
    }
    std::optional<platform::AXRect> screenVisibleFrame() const override {
        const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        if (shown == nullptr) {
            return std::nullopt;
        }
        return ScreenCoordinates::current().fromQt(shown->availableGeometry());
    }
    void fitKeepingTop() override {
        const QPoint topLeft = pos();
        adjustSize();
        move(topLeft);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Mail's window shown after this one would cover it: come back above it once it is mapped.
        if (watched == mail_ && event->type() == QEvent::Show && isVisible()) {
            QMetaObject::invokeMethod(this, &HostWindow::bringForward, Qt::QueuedConnection);
        }
        return QWidget::eventFilter(watched, event);
    }

    void closeEvent(QCloseEvent* event) override {
        if (const std::function<void()> closed = std::exchange(closedByUser_, nullptr)) {
            closed();
        }
        QWidget::closeEvent(event);
    }

private:
    QPointer<QWidget> mail_;
    std::function<void()> closedByUser_;
};

/// A window let go of leaves the screen at once, even when its controller goes with the program
/// that showed it. The controller may let go of it inside its own close notice or a click of its
/// button, so the window itself goes on the event loop's next turn.
std::shared_ptr<HostWindow> hosted(QWidget* view, const QString& title, bool floating, QWidget* mail,
                                   std::function<void()> closedByUser) {
    return {new HostWindow(view, title, floating, mail, std::move(closedByUser)), [](HostWindow* window) {
                window->hide();
                window->deleteLater();
            }};
}

} // namespace

std::shared_ptr<OnboardingWindow> OnboardingHostWindows::openWelcome(std::function<void()> cont,
                                                                     std::function<void()> closedByUser) {
    return hosted(new WelcomeView(std::move(cont)), QString::fromUtf8(WelcomeSheet::title.data()), false,
                  mail_, std::move(closedByUser));
}

std::shared_ptr<OnboardingWindow>
OnboardingHostWindows::openAccessibility(std::shared_ptr<AccessibilitySheetModel> model,
                                         std::function<void(AccessibilitySheetModel::Action)> act,
                                         std::function<void()> closedByUser) {
    return hosted(new AccessibilityView(std::move(model), std::move(act)),
                  QString::fromUtf8(AccessibilitySheetModel::windowTitle.data()), true, mail_,
                  std::move(closedByUser));
}

} // namespace kestrova::ui
