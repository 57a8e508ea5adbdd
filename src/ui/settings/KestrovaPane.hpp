#pragma once

#include "app/settings/KestrovaPaneState.hpp"
#include "platform/clock/Clock.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/ICloudSyncSection.hpp"
#include "ui/settings/SettingsPane.hpp"
#include "ui/settings/StatusDot.hpp"
#include "ui/settings/SwitchButton.hpp"

#include <QPushButton>
#include <functional>
#include <unicode/locid.h>

namespace kestrova::ui {

/// The first pane: status and the Enabled switch, the Keymap link and Accessibility, iCloud sync
/// when this copy can use it, start at login and the menu-bar icon, the Commands Mail's menus no
/// longer allow, and Quit.
class KestrovaPane final : public SettingsPane {
public:
    struct Ports {
        const platform::Clock& clock;
        icu::Locale locale;
        std::function<void()> terminate;
    };

    KestrovaPane(SettingsPaneModels& models, Ports ports);

    void refresh() override;

    FormPage& page() { return *page_; }
    StatusDot& dot() { return *dot_; }
    FormLabel& statusLine() { return *statusLine_; }
    SwitchButton& enabled() { return *enabled_; }
    QPushButton& keymapLink() { return *keymapLink_; }
    /// "Allowed", or the "Turn On…" button, whichever stands in the Accessibility row.
    QWidget& accessibilityValue();
    ICloudSyncSection& sync() { return *sync_; }
    FormRow& loginRow() { return *loginRow_; }
    SwitchButton& startAtLogin() { return *startAtLogin_; }
    QWidget& loginBlock() { return *loginBlock_; }
    FormLabel& loginMessage() { return *loginMessage_; }
    QPushButton& openLoginItems() { return *openLoginItems_; }
    FormRow& menuBarRow() { return *menuBarRow_; }
    SwitchButton& showInMenuBar() { return *showInMenuBar_; }
    QPushButton& quit() { return *quit_; }

private:
    void buildStatus();
    void buildKeymap();
    void buildLogin();
    void buildCommands();
    void buildQuit();
    void showAccessibility(const std::optional<std::string>& allowed);
    void showCommands(const KestrovaPaneState& content);

    SettingsPaneModels& models_;
    Ports ports_;
    FormPage* page_;
    StatusDot* dot_ = nullptr;
    FormLabel* statusLine_ = nullptr;
    SwitchButton* enabled_ = nullptr;
    QPushButton* keymapLink_ = nullptr;
    FormRow* accessibilityRow_ = nullptr;
    ICloudSyncSection* sync_ = nullptr;
    FormRow* loginRow_ = nullptr;
    SwitchButton* startAtLogin_ = nullptr;
    QWidget* loginBlock_ = nullptr;
    FormLabel* loginMessage_ = nullptr;
    QPushButton* openLoginItems_ = nullptr;
    FormRow* menuBarRow_ = nullptr;
    SwitchButton* showInMenuBar_ = nullptr;
    QPushButton* quit_ = nullptr;
};

} // namespace kestrova::ui
