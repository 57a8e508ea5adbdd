/*
 * Runs the Settings window through its view interface. Changes in the models and refused writes
 * both end in `refreshSoon`, which gathers them into one redraw on the main queue, while `show`
 * redraws at once so that the window appears up to date. `show` also starts the repeating refresh,
 * and `closed` stops it. Callbacks hold the controller weakly, so none of them keeps it alive.
 */
#include "app/settings/SettingsWindowController.hpp"

#include "app/panels/PanelPlacement.hpp"
#include "app/settings/SavedWindowFrame.hpp"

#include <algorithm>
#include <string>

namespace kestrova {

namespace {

const std::string frameKey(SettingsWindow::windowID);

// The middle of `area`: 760 by 560 in an area of 1440 by 900 at the origin lands at (340, 170).
platform::AXRect centred(platform::AXSize size, const platform::AXRect& area) {
    return {{area.origin.x + (area.size.width - size.width) / 2,
             area.origin.y + (area.size.height - size.height) / 2},
            size};
}

} // namespace

std::shared_ptr<SettingsWindowController>
SettingsWindowController::make(std::shared_ptr<SettingsPaneModels> models, Ports ports, MakeView makeView) {
    // The callbacks are hooked up here and not in the constructor, because `weak_from_this` gives
    // a usable pointer only once a `shared_ptr` owns the object.
    auto controller = std::make_shared<SettingsWindowController>(Passkey{}, std::move(models),
                                                                 std::move(ports), std::move(makeView));
    // The observers hear of a change before it is stored, so the panes are drawn once it is.
    controller->models_->observe([weak = controller->weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->refreshSoon();
        }
    });
    // A refused write publishes nothing, but a control may already show the user's value.
    controller->models_->writes->setOnRefused([weak = controller->weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->writeRefused();
        }
    });
    return controller;
}

SettingsWindowController::SettingsWindowController(Passkey, std::shared_ptr<SettingsPaneModels> models,
                                                   Ports ports, MakeView makeView)
    : models_(std::move(models)), ports_(std::move(ports)), makeView_(std::move(makeView)) {}

void SettingsWindowController::show(std::optional<SettingsPaneID> pane) {
    if (pane) {
        // Set before the window is made, so a first opening starts on the right pane. Without a
        // pane given, the model's present one stays.
        models_->settings->setPane(*pane);
    }
    if (!view_) {
        makeWindow();
    }
    view_->setTitle(windowTitle(models_->settings->pane()));
    view_->refresh();
    models_->refreshFromSystem();
    startPermissionTimer();
    // The context line is started only when the window is shown on the pane that uses it;
    // `windowClosed` stops it.
    if (models_->settings->pane() == SettingsPaneID::diagnostics) {
        models_->system->startContextLine();
    }
    view_->present();
}

void SettingsWindowController::makeWindow() {
    view_ = makeView_(*this);
    const platform::AXRect frame = initialFrame();
    view_->setContentFrame(frame);
    // Stored at once, so the frame is kept even if the user never moves the window, and a saved
    // frame that had to be fitted is replaced by the fitted one.
    frameChanged(frame);
}

platform::AXRect SettingsWindowController::initialFrame() const {
    const std::vector<Screen> screens = ports_.screens->screens();
    const std::optional<Screen> main = ports_.screens->mainScreen();
    if (const std::optional<PropertyList> saved = ports_.defaults->value(frameKey)) {
        if (std::optional<platform::AXRect> frame = SavedWindowFrame::read(*saved)) {
            // A saved size of 500 by 400 is raised to 640 by 420 before it is placed. An
            // unreadable saved value falls through to the centred default.
            frame->size.width = std::max(frame->size.width, minimumContentSize.width);
            frame->size.height = std::max(frame->size.height, minimumContentSize.height);
            // Kept on a larger screen, it may not fit this one.
            return placedFrame(*frame, screens, main);
        }
    }
    // With no main screen there is nothing to center on or fit to, so the default size goes to the
    // origin.
    return main ? placedFrame(centred(contentSize, main->visibleFrame), screens, main)
                : platform::AXRect{{0, 0}, contentSize};
}

platform::AXRect SettingsWindowController::placedFrame(const platform::AXRect& frame,
                                                       const std::vector<Screen>& screens,
                                                       const std::optional<Screen>& mainScreen) {
    platform::AXRect placed = PanelPlacement::windowFrame(frame, screens, mainScreen);
    const std::optional<Screen> screen = PanelPlacement::screenOf(placed, screens, mainScreen);
    if (!screen) {
        return placed;
    }
    // The origin is at the bottom left: the content's top is its origin plus its height.
    const platform::AXRect& visible = screen->visibleFrame;
    // With a visible frame from 0 to 600, the content may reach up to 568. A content height of 560
    // then allows an origin from 0 to 8. With only 500 visible, the height is cut to 468; the
    // screen wins even over the minimum size.
    const double top = visible.origin.y + visible.size.height - titleBarRoom;
    placed.size.height = std::min(placed.size.height, top - visible.origin.y);
    placed.origin.y = std::max(visible.origin.y, std::min(placed.origin.y, top - placed.size.height));
    return placed;
}

void SettingsWindowController::startPermissionTimer() {
    // Assigning replaces the timer of an earlier `show`, so showing an open window again leaves a
    // single timer in the member.
    permissionTimer_ =
        ports_.mainQueue->scheduleRepeating(permissionRefreshInterval, Duration(), [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->models_->refreshFromSystem();
            }
        });
}

void SettingsWindowController::becameKey() {
    models_->refreshFromSystem();
}

void SettingsWindowController::resignedKey() {
    models_->recorder->cancel();
}

void SettingsWindowController::closed() {
    permissionTimer_.invalidate();
    models_->windowClosed();
}

void SettingsWindowController::frameChanged(const platform::AXRect& frame) {
    const PropertyList stored = SavedWindowFrame::stored(frame);
    // Only a real change is written, so repeated reports of the same frame cost no write to the
    // defaults.
    if (ports_.defaults->value(frameKey) != stored) {
        ports_.defaults->setValue(frameKey, stored);
    }
}

void SettingsWindowController::writeRefused() {
    if (!view_) {
        return;
    }
    // What was typed is dropped right away; the redraw that follows on the queue then shows the
    // stored values.
    view_->dropEdits();
    refreshSoon();
}

void SettingsWindowController::refreshSoon() {
    // Several changes in a row share the one redraw already queued. Before the window is made
    // there is nothing to draw, and `show` will draw it in full.
    if (refreshPending_ || !view_) {
        return;
    }
    refreshPending_ = true;
    ports_.mainQueue->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            // Cleared before drawing, so a change reported during the redraw queues another one.
            // The view is there, since it was checked before queuing and is never reset.
            self->refreshPending_ = false;
            self->view_->setTitle(windowTitle(self->models_->settings->pane()));
            self->view_->refresh();
        }
    });
}

} // namespace kestrova
