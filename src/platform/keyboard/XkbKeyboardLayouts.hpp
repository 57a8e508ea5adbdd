#pragma once

// Real keyboard layouts from the system's xkb data. Shift is Shift and Option the third level;
// xkb has no Command level, so Command layers type through the layout's Latin companion: the layout
// itself when its letter keys type Latin, else US. A dead key answers a dead-key state that stands
// for its keysym; the next key composes with it through the compose table of one fixed UTF-8
// locale, never the process's.

#include "platform/keyboard/KeyboardLayouts.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct xkb_context;
struct xkb_compose_table;

namespace kestrova::platform {

class XkbKeyboardLayouts final : public KeyboardLayouts {
public:
    /// An xkb layout by its rules names, such as "de" and "mac".
    struct LayoutName {
        std::string layout;
        std::string variant;
    };

    /// Starts with `layout` on a keyboard of `keyboardType` (40: ANSI, 41: ISO, 42: JIS).
    explicit XkbKeyboardLayouts(LayoutName layout, std::uint32_t keyboardType = 40);
    XkbKeyboardLayouts(const XkbKeyboardLayouts&) = delete;
    XkbKeyboardLayouts& operator=(const XkbKeyboardLayouts&) = delete;
    ~XkbKeyboardLayouts() override;

    /// Makes `layout` current and tells the observers; a layout the xkb data lacks leaves none
    /// current.
    void select(LayoutName layout);

    std::optional<KeyboardLayoutSource> currentLayout() override;
    std::uint32_t keyboardType() override { return keyboardType_; }
    std::uint32_t layoutType(std::uint32_t keyboardType) override;
    KeyTranslation translate(const KeyboardLayoutData& layout, std::uint16_t keyCode, KeyAction action,
                             std::uint32_t modifierKeyState, std::uint32_t keyboardType,
                             std::uint32_t options, std::uint32_t& deadKeyState,
                             std::size_t maxUnits) override;
    [[nodiscard]] Observation observeInputSourceChanges(std::shared_ptr<WorkQueue> queue,
                                                        std::function<void()> changed) override;

    class Layout;

private:
    struct Observer;
    std::shared_ptr<const Layout> compile(const LayoutName& name) const;

    std::shared_ptr<xkb_context> context_;
    std::shared_ptr<xkb_compose_table> compose_;
    std::shared_ptr<const Layout> us_;
    const std::uint32_t keyboardType_;

    std::mutex mutex_;
    std::optional<KeyboardLayoutSource> current_;
    std::vector<std::weak_ptr<Observer>> observers_;
};

} // namespace kestrova::platform
