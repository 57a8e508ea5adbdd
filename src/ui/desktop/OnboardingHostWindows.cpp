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

AccessibilitySheetModel::Status sheetStatus(AccessibilityWindow::Status status) {
    switch (status) {
    case AccessibilityWindow::Status::off:
        return AccessibilitySheetModel::Status::off;
    case AccessibilityWindow::Status::waiting:
        return AccessibilitySheetModel::Status::waiting;
    case AccessibilityWindow::Status::on:
        return AccessibilitySheetModel::Status::on;
    }
    return AccessibilitySheetModel::Status::off;
}

/// A titled window with only a close button around one view.
class HostWindow final : public QWidget, public AccessibilityWindow {
public:
    HostWindow(QWidget* view, const QString& title, bool floating, std::function<void()> closedByUser,
               std::shared_ptr<AccessibilitySheetModel> model)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               (floating ? Qt::WindowStaysOnTopHint : Qt::Widget)),
          closedByUser_(std::move(closedByUser)), model_(std::move(model)) {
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
    void setStatus(Status status) override {
        if (model_) {
            model_->setStatus(sheetStatus(status));
        }
    }
    void setStuck(bool stuck) override {
        if (!model_) {
            return;
        }
        // The window grows or shrinks downward: its top edge stays.
        const int top = geometry().top();
        model_->setStuck(stuck);
        adjustSize();
        move(x(), top);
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
    std::shared_ptr<AccessibilitySheetModel> model_;
};

/// A window let go of leaves the screen at once, even when its controller goes with the program
/// that showed it. The controller may let go of it inside its own close notice or a click of its
/// button, so the window itself goes on the event loop's next turn.
std::shared_ptr<HostWindow> hosted(QWidget* view, const QString& title, bool floating,
                                   std::function<void()> closedByUser,
                                   std::shared_ptr<AccessibilitySheetModel> model = nullptr) {
    return {new HostWindow(view, title, floating, std::move(closedByUser), std::move(model)),
            [](HostWindow* window) {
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

std::shared_ptr<AccessibilityWindow>
OnboardingHostWindows::openAccessibility(AccessibilityWindow::Status status, const std::string& doneTitle,
                                         AccessibilityActions actions, std::function<void()> closedByUser) {
    auto model = std::make_shared<AccessibilitySheetModel>(sheetStatus(status), false, doneTitle);
    auto* view = new AccessibilityView(model, {std::move(actions.openSettings), std::move(actions.notNow),
                                               std::move(actions.resetEntry), std::move(actions.done)});
    return hosted(view, QString::fromUtf8(AccessibilitySheetModel::windowTitle.data()), true,
                  std::move(closedByUser), std::move(model));
}

} // namespace kestrova::ui
