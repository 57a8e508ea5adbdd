#include "app/settings/SettingsWindowController.hpp"

#include "app/settings/SavedWindowFrame.hpp"

#include <algorithm>
#include <string>

namespace kestrova {

namespace {

const std::string frameKey(SettingsModel::windowID);

platform::AXRect centred(platform::AXSize size, const platform::AXRect& area) {
    return {{area.origin.x + (area.size.width - size.width) / 2,
             area.origin.y + (area.size.height - size.height) / 2},
            size};
}

} // namespace

std::shared_ptr<SettingsWindowController> SettingsWindowController::make(std::shared_ptr<SettingsModel> model,
                                                                         Ports ports, MakeView makeView) {
    auto controller = std::make_shared<SettingsWindowController>(Passkey{}, std::move(model),
                                                                 std::move(ports), std::move(makeView));
    // The observers hear of a change before it is stored, so the panes are drawn once it is.
    controller->model_->setObserver([weak = controller->weak_from_this()](SettingsModel::Property) {
        if (const auto self = weak.lock()) {
            self->refreshSoon();
        }
    });
    controller->model_->snippets().setObserver([weak = controller->weak_from_this()](auto) {
        if (const auto self = weak.lock()) {
            self->refreshSoon();
        }
    });
    return controller;
}

SettingsWindowController::SettingsWindowController(Passkey, std::shared_ptr<SettingsModel> model, Ports ports,
                                                   MakeView makeView)
    : model_(std::move(model)), ports_(std::move(ports)), makeView_(std::move(makeView)) {}

void SettingsWindowController::show(std::optional<SettingsModel::Pane> pane) {
    if (pane) {
        model_->setPane(*pane);
    }
    if (!view_) {
        makeWindow();
    }
    view_->setTitle(std::string(title(model_->pane())));
    view_->refresh();
    model_->refreshFromSystem();
    startPermissionTimer();
    if (model_->pane() == SettingsModel::Pane::diagnostics) {
        model_->startContextLine();
    }
    view_->present();
}

void SettingsWindowController::makeWindow() {
    view_ = makeView_(*this);
    const platform::AXRect frame = initialFrame();
    view_->setContentFrame(frame);
    frameChanged(frame);
}

platform::AXRect SettingsWindowController::initialFrame() const {
    if (const std::optional<PropertyList> saved = ports_.defaults->value(frameKey)) {
        if (std::optional<platform::AXRect> frame = SavedWindowFrame::read(*saved)) {
            frame->size.width = std::max(frame->size.width, minimumContentSize.width);
            frame->size.height = std::max(frame->size.height, minimumContentSize.height);
            return *frame;
        }
    }
    const std::optional<Screen> screen = ports_.screens->mainScreen();
    return screen ? centred(contentSize, screen->visibleFrame) : platform::AXRect{{0, 0}, contentSize};
}

void SettingsWindowController::startPermissionTimer() {
    permissionTimer_ = ports_.mainQueue->scheduleRepeating(Duration::seconds(permissionRefreshInterval),
                                                           Duration(), [weak = weak_from_this()] {
                                                               if (const auto self = weak.lock()) {
                                                                   self->model_->refreshFromSystem();
                                                               }
                                                           });
}

void SettingsWindowController::becameKey() {
    model_->refreshFromSystem();
}

void SettingsWindowController::resignedKey() {
    model_->cancelRecording();
}

void SettingsWindowController::closed() {
    permissionTimer_.invalidate();
    model_->windowClosed();
}

void SettingsWindowController::frameChanged(const platform::AXRect& frame) {
    const PropertyList stored = SavedWindowFrame::stored(frame);
    if (ports_.defaults->value(frameKey) != stored) {
        ports_.defaults->setValue(frameKey, stored);
    }
}

void SettingsWindowController::refreshSoon() {
    if (refreshPending_ || !view_) {
        return;
    }
    refreshPending_ = true;
    ports_.mainQueue->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->refreshPending_ = false;
            self->view_->setTitle(std::string(title(self->model_->pane())));
            self->view_->refresh();
        }
    });
}

} // namespace kestrova
