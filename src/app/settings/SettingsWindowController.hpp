#pragma once

// Owns the one Settings window and keeps it in step with the models behind it: makes the window on
// the first `show` and reuses it, places it where it was left (centred the first time), keeps the
// title on the pane, redraws the panes after each change of a model and after each refused write
// (then with what is stored, also in a field being typed in), refreshes the system facts
// every 2 s while the window is shown, and tells the models when the window stops being key or
// closes. Main thread only.

#include "app/ports/Screens.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "app/settings/SettingsWindowView.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

class SettingsWindowController final : public SettingsWindow,
                                       public std::enable_shared_from_this<SettingsWindowController> {
    struct Passkey {};

public:
    /// Makes the window's view; called once, on the first `show`.
    using MakeView = std::function<std::shared_ptr<SettingsWindowView>(SettingsWindowController& controller)>;

    struct Ports {
        std::shared_ptr<platform::MainQueue> mainQueue;
        /// Where the window's frame is kept, under `SettingsWindow::windowID`.
        std::shared_ptr<platform::UserDefaults> defaults;
        std::shared_ptr<Screens> screens;
    };

    static constexpr platform::AXSize contentSize{760, 560};
    static constexpr platform::AXSize minimumContentSize{640, 420};
    /// Kept free above the content for the title bar the window manager adds.
    static constexpr double titleBarRoom = 32;
    static constexpr Duration permissionRefreshInterval = Duration::seconds(2);

    /// Where the window's content goes for `frame` wanted: on its screen, no larger than the
    /// screen's visible frame, and low enough that the title bar above it is on screen, to be seen
    /// and dragged (a small screen, as one at scale 2, has less room than the window's size).
    static platform::AXRect placedFrame(const platform::AXRect& frame, const std::vector<Screen>& screens,
                                        const std::optional<Screen>& mainScreen);

    /// Takes over the models' observers and the listener of their refused writes.
    static std::shared_ptr<SettingsWindowController> make(std::shared_ptr<SettingsPaneModels> models,
                                                          Ports ports, MakeView makeView);
    SettingsWindowController(Passkey, std::shared_ptr<SettingsPaneModels> models, Ports ports,
                             MakeView makeView);
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    SettingsPaneModels& models() override { return *models_; }
    void show(std::optional<SettingsPaneID> pane) override;

    /// The window once made, else null.
    const std::shared_ptr<SettingsWindowView>& view() const { return view_; }
    bool isRefreshingPermissions() const { return permissionTimer_.isActive(); }

    // What the window reports.

    void becameKey();
    void resignedKey();
    void closed();
    /// The user moved or resized the window.
    void frameChanged(const platform::AXRect& frame);
    /// Something a pane shows outside the models changed: the panes are drawn again soon.
    void refreshSoon();

private:
    void writeRefused();
    void makeWindow();
    platform::AXRect initialFrame() const;
    void startPermissionTimer();

    std::shared_ptr<SettingsPaneModels> models_;
    Ports ports_;
    MakeView makeView_;
    std::shared_ptr<SettingsWindowView> view_;
    platform::RepeatingTimer permissionTimer_;
    bool refreshPending_ = false;
};

} // namespace kestrova
