#pragma once

#include "app/settings/SettingsWindowController.hpp"
#include "app/settings/SettingsWindowView.hpp"
#include "ui/panels/EditingWindow.hpp"
#include "ui/settings/SettingsPane.hpp"
#include "ui/settings/SettingsPanes.hpp"
#include "ui/settings/SettingsSidebar.hpp"

#include <QStackedWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kestrova::ui {

/// The Settings window, named "KestrovaSettings": the sidebar and the chosen pane side by side.
/// Closing it only hides it. Its controller decides what it shows and where; the window forwards
/// becoming key, resigning key, closing and the user's moves, through plain methods that tests
/// may call directly.
class SettingsWindow final : public EditingWindow, public SettingsWindowView {
public:
    SettingsWindow(SettingsWindowController& controller, PaneMakers makers, std::function<void()> terminate);

    /// A maker for the window's controller: windows over `makers`.
    static SettingsWindowController::MakeView maker(PaneMakers makers, std::function<void()> terminate);

    platform::AXRect contentFrame() const override;
    void setContentFrame(const platform::AXRect& frame) override;
    void setTitle(const std::string& title) override;
    void refresh() override;
    void dropEdits() override;
    void present() override;

    void becameKey() { controller_.becameKey(); }
    void resignedKey() { controller_.resignedKey(); }
    void closed();

    SettingsSidebar& sidebar() { return *sidebar_; }
    /// The pane on screen; null before the first refresh.
    SettingsPane* shownPane() const;
    /// The pane's widget once it has been made.
    SettingsPane* pane(SettingsPaneID pane) const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsPane& paneMade(SettingsPaneID pane);
    void userMoved();

    SettingsWindowController& controller_;
    PaneMakers makers_;
    SettingsSidebar* sidebar_;
    QStackedWidget* detail_;
    std::map<SettingsPaneID, SettingsPane*> panes_;
    std::optional<SettingsPaneID> shown_;
    bool placing_ = false;
};

} // namespace kestrova::ui
