#pragma once

// An xkb keymap compiled by its rules names from the system's xkb data, as a desktop hands one over;
// its text form is what a Wayland compositor sends.

#include <cstdlib>
#include <memory>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace kestrova::fixtures {

struct CompiledKeymap {
    CompiledKeymap(const std::string& layouts, const std::string& model = "pc105",
                   const std::string& variants = "") {
        const xkb_rule_names names{"evdev", model.c_str(), layouts.c_str(), variants.c_str(),
                                   "lv3:ralt_switch"};
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    std::string text() const {
        const std::unique_ptr<char, decltype(&std::free)> text(
            xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), std::free);
        return text ? std::string(text.get()) : "";
    }

    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
};

} // namespace kestrova::fixtures
