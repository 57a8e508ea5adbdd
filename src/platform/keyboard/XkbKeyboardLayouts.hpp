#pragma once

// Real keyboard layouts from xkb keymaps: one compiled by its rules names from the system's xkb data,
// or one the desktop gives. Each group of the keymap is a layout of its own, and the current group
// is the current layout. Shift is Shift and Option the third level; xkb has no Command level, so
// Command layers type through the layout's Latin companion: the layout itself when its letter keys
// type Latin, else the keymap's first group that does, else US. A dead key answers a dead-key state
// that stands for its keysym; the next key composes with it through the compose table of one fixed
// UTF-8 locale, never the process's.

#include "platform/keyboard/KeyboardLayouts.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct xkb_context;
struct xkb_compose_table;
struct xkb_keymap;

namespace kestrova::platform {

class XkbKeyboardLayouts final : public KeyboardLayouts {
public:
    /// An xkb layout by its rules names, such as "de" and "mac"; "ru,us" names a keymap of two
    /// groups, whose variants are listed the same way.
    struct LayoutName {
        std::string layout;
        std::string variant;
    };

    /// Starts with `layout` on a keyboard of `keyboardType` (40: ANSI, 41: ISO, 42: JIS); `origin`
    /// says where the layout was named, for the diagnostics.
    explicit XkbKeyboardLayouts(LayoutName layout, std::uint32_t keyboardType = 40, std::string origin = {});
    XkbKeyboardLayouts(const XkbKeyboardLayouts&) = delete;
    XkbKeyboardLayouts& operator=(const XkbKeyboardLayouts&) = delete;
    ~XkbKeyboardLayouts() override;

    /// Makes the first group of `layout` current and tells the observers; US stands in for a layout
    /// the xkb data lacks, its origin naming the one not found.
    void select(LayoutName layout);
    /// Makes group `group` of the keymap in use current (as xkb does, a group past the last wraps
    /// round) and tells the observers when that changes the layout.
    void selectGroup(std::size_t group);
    /// Takes a keymap the desktop gives, with the rules names it was made from (the groups' ids come
    /// from them, unless a group's own description names another layout), group `group` current, on a
    /// keyboard of `keyboardType`; tells the observers. Safe on any thread: the keymap is read here and not
    /// kept.
    void follow(xkb_keymap& keymap, const LayoutName& names, std::size_t group, std::uint32_t keyboardType,
                std::string origin);
    /// Puts US in use in place of a keymap the desktop gave that cannot be compiled; `given` names
    /// it ("the X server's keymap") in the origin.
    void followUncompiled(const std::string& given);
    /// The desktop's keymap is no longer followed, for `why`: the layout in use stays, its origin
    /// says so, and the observers are told once.
    void stopFollowing(const std::string& why);

    /// The keyboard type of an xkb model: "pc105" is an ISO keyboard, every other one ANSI.
    static std::uint32_t keyboardTypeOf(std::string_view model);

    /// A layout's or variant's description ("German (no dead keys)") to its rules names.
    using Descriptions = std::map<std::string, LayoutName, std::less<>>;
    /// The xkb data's layouts and variants by their descriptions, from its list (`rules/evdev.lst`),
    /// read once.
    static const Descriptions& describedLayouts();

    std::optional<KeyboardLayoutSource> currentLayout() override;
    std::uint32_t keyboardType() override;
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
    using Groups = std::vector<std::shared_ptr<const Layout>>;
    Groups compile(const LayoutName& name) const;
    Groups groupsOf(xkb_keymap& keymap, const LayoutName& names) const;
    /// Puts `groups` in use with `group` current, then lets go of `lock` and tells the observers
    /// when that changes the layout in use; `missing` names the layout when there is none, and
    /// `shownOrigin`, when not empty, is the origin told in place of `origin`.
    void use(std::unique_lock<std::mutex>& lock, Groups groups, std::size_t group, std::uint32_t keyboardType,
             std::string origin, const std::string& missing, std::string shownOrigin = {});

    std::shared_ptr<xkb_context> context_;
    std::shared_ptr<xkb_compose_table> compose_;
    std::shared_ptr<const Layout> us_;

    std::mutex mutex_;
    Groups groups_;
    std::size_t group_ = 0;
    std::uint32_t keyboardType_;
    std::string origin_;
    std::optional<KeyboardLayoutSource> current_;
    std::vector<std::weak_ptr<Observer>> observers_;
};

} // namespace kestrova::platform
