#pragma once

// The Wayland compositor's keyboard, followed on the main thread: its notices are read as they
// come, and before each key a window gets, the keymap catches up with one the compositor sent just
// before the key (as it does when another keyboard starts typing; waiting a few tens of
// milliseconds at most) and takes the key's group; the layout is rescanned at once, so that the
// key itself is read on the layout that typed it.

#include "engine/keyboard/LayoutScanner.hpp"
#include "platform/keyboard/CompositorKeymap.hpp"
#include "platform/keyboard/WaylandKeymap.hpp"

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <string>
#include <variant>

namespace kestrova::ui {

class CompositorKeyboard final : public QObject {
public:
    /// Follows the compositor of `WAYLAND_DISPLAY` into `layouts`, which `scanner` scans, and reads
    /// the windows' scan codes on its keymap; why not, when it cannot be reached.
    static std::variant<std::unique_ptr<CompositorKeyboard>, std::string>
    follow(platform::XkbKeyboardLayouts& layouts, LayoutScanner& scanner);
    ~CompositorKeyboard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CompositorKeyboard(platform::XkbKeyboardLayouts& layouts, LayoutScanner& scanner);

    platform::XkbKeyboardLayouts& layouts_;
    LayoutScanner& scanner_;
    platform::CompositorKeymap keymap_;
    std::unique_ptr<platform::WaylandKeymap> connection_;
    std::unique_ptr<QSocketNotifier> notices_;
};

} // namespace kestrova::ui
