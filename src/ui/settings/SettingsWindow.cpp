#include "ui/settings/SettingsWindow.hpp"

#include "ui/panels/WindowManager.hpp"
#include "ui/ports/ScreenCoordinates.hpp"
#include "ui/settings/FormLabel.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <cstdlib>

namespace kestrova::ui {

namespace {

QSize qSize(platform::AXSize size) {
    return {static_cast<int>(size.width), static_cast<int>(size.height)};
}

} // namespace

SettingsWindow::SettingsWindow(SettingsWindowController& controller, PaneMakers makers,
                               std::function<void()> terminate)
    : EditingWindow(std::move(terminate)), controller_(controller), makers_(std::move(makers)),
      sidebar_(new SettingsSidebar), detail_(new QStackedWidget) {
    setObjectName(qString(kestrova::SettingsWindow::windowID));
    setMinimumSize(qSize(SettingsWindowController::minimumContentSize));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter;
    split->addWidget(sidebar_);
    split->addWidget(detail_);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    // The panes are made when first chosen, and a wide one would raise the detail's minimum and
    // push the sidebar narrower from then on: the detail's least width is fixed instead, so the
    // window is laid out the same way whichever panes exist, with the sidebar at its ideal width.
    detail_->setMinimumWidth(static_cast<int>(SettingsWindowController::minimumContentSize.width) -
                             SettingsSidebar::mostWidth - split->handleWidth());
    const int contentWidth = static_cast<int>(SettingsWindowController::contentSize.width);
    split->setSizes({SettingsSidebar::idealWidth, contentWidth - SettingsSidebar::idealWidth});
    layout->addWidget(split);
    sidebar_->setOnChoose([this](SettingsPaneID pane) { controller_.models().settings->setPane(pane); });
    for (const SettingsPaneID pane : allCases<SettingsPaneID>()) {
        if (!makers_.contains(pane) || !makers_.at(pane)) {
            // Every pane is the program's own; a window without one is a programming error.
            std::abort();
        }
    }
}

SettingsWindowController::MakeView SettingsWindow::maker(PaneMakers makers, std::function<void()> terminate) {
    return
        [makers = std::move(makers), terminate = std::move(terminate)](SettingsWindowController& controller) {
            return std::make_shared<SettingsWindow>(controller, makers, terminate);
        };
}

platform::AXRect SettingsWindow::contentFrame() const {
    return ScreenCoordinates::current().fromQt(geometry());
}

void SettingsWindow::setContentFrame(const platform::AXRect& frame) {
    placing_ = true;
    // A frame made to fit a small screen is smaller than the window's least size, which would
    // otherwise win, and on Wayland stay fixed.
    setMinimumSize(qSize(SettingsWindowController::minimumContentSize).boundedTo(qSize(frame.size)));
    setGeometry(ScreenCoordinates::current().toQt(frame));
    placing_ = false;
}

void SettingsWindow::setTitle(const std::string& title) {
    setWindowTitle(qString(title));
}

SettingsPane& SettingsWindow::paneMade(SettingsPaneID pane) {
    SettingsPane*& made = panes_[pane];
    if (!made) {
        made = makers_.at(pane)(controller_.models());
        made->setRefreshRequest([this] { controller_.refreshSoon(); });
        detail_->addWidget(made);
    }
    return *made;
}

void SettingsWindow::refresh() {
    const SettingsPaneModels& models = controller_.models();
    const SettingsModel& model = *models.settings;
    sidebar_->display(model.pane(), card(model, *models.system));
    SettingsPane& current = paneMade(model.pane());
    if (shown_ != model.pane()) {
        if (SettingsPane* before = shownPane()) {
            before->paneHidden();
        }
        detail_->setCurrentWidget(&current);
        shown_ = model.pane();
        current.paneShown();
    }
    current.refresh();
}

void SettingsWindow::dropEdits() {
    // A pane out of sight keeps no field being typed in.
    if (SettingsPane* shown = shownPane()) {
        shown->dropEdits();
    }
}

SettingsPane* SettingsWindow::shownPane() const {
    return shown_ ? pane(*shown_) : nullptr;
}

SettingsPane* SettingsWindow::pane(SettingsPaneID pane) const {
    const auto made = panes_.find(pane);
    return made == panes_.end() ? nullptr : made->second;
}

void SettingsWindow::present() {
    WindowManager::present(*this);
}

void SettingsWindow::closed() {
    if (SettingsPane* current = shownPane()) {
        current->paneHidden();
    }
    shown_.reset();
    controller_.closed();
}

void SettingsWindow::changeEvent(QEvent* event) {
    EditingWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        isActiveWindow() ? becameKey() : resignedKey();
    }
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    // Hidden, never deleted: the next `show` brings the same window back.
    event->accept();
    closed();
}

void SettingsWindow::moveEvent(QMoveEvent* event) {
    EditingWindow::moveEvent(event);
    userMoved();
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    EditingWindow::resizeEvent(event);
    userMoved();
}

void SettingsWindow::userMoved() {
    if (!placing_ && isVisible()) {
        controller_.frameChanged(contentFrame());
    }
}

} // namespace kestrova::ui
