#include "ui/desktop/OnboardingHostWindows.hpp"

#include "app/onboarding/AccessibilitySheetModel.hpp"
#include "app/onboarding/WelcomeSheet.hpp"
#include "ui/onboarding/AccessibilityView.hpp"
#include "ui/onboarding/WelcomeView.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace kestrova::ui {

namespace {

/// A titled window with only a close button around one view.
class HostWindow final : public QWidget, public OnboardingWindow {
public:
    HostWindow(QWidget* view, const QString& title, bool floating, std::function<void()> closedByUser)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               (floating ? Qt::WindowStaysOnTopHint : Qt::Widget)),
          closedByUser_(std::move(closedByUser)) {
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
        bringForward();
    }

    void bringForward() override {
        show();
        raise();
        activateWindow();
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
    void closeEvent(QCloseEvent* event) override {
        if (const std::function<void()> closed = std::exchange(closedByUser_, nullptr)) {
            closed();
        }
        QWidget::closeEvent(event);
    }

private:
    std::function<void()> closedByUser_;
};

/// A window let go of leaves the screen at once, even when its controller goes with the program
/// that showed it. The controller may let go of it inside its own close notice or a click of its
/// button, so the window itself goes on the event loop's next turn.
std::shared_ptr<HostWindow> hosted(QWidget* view, const QString& title, bool floating,
                                   std::function<void()> closedByUser) {
    return {new HostWindow(view, title, floating, std::move(closedByUser)), [](HostWindow* window) {
                window->hide();
                window->deleteLater();
            }};
}

} // namespace

std::shared_ptr<OnboardingWindow> OnboardingHostWindows::openWelcome(std::function<void()> cont,
                                                                     std::function<void()> closedByUser) {
    return hosted(new WelcomeView(std::move(cont)), QString::fromUtf8(WelcomeSheet::title.data()), false,
                  std::move(closedByUser));
}

std::shared_ptr<OnboardingWindow>
OnboardingHostWindows::openAccessibility(std::shared_ptr<AccessibilitySheetModel> model,
                                         std::function<void(AccessibilitySheetModel::Action)> act,
                                         std::function<void()> closedByUser) {
    return hosted(new AccessibilityView(std::move(model), std::move(act)),
                  QString::fromUtf8(AccessibilitySheetModel::windowTitle.data()), true,
                  std::move(closedByUser));
}

} // namespace kestrova::ui
