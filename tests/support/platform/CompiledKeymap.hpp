#pragma once

// An xkb keymap compiled by its rules names from the system's xkb data, as a desktop hands one over.

#include <memory>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace kestrova::fixtures {

struct CompiledKeymap {
    CompiledKeymap(const std::string& layouts, const std::string& model = "pc105") {
        const xkb_rule_names names{"evdev", model.c_str(), layouts.c_str(), "", "lv3:ralt_switch"};
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
};

} // namespace kestrova::fixtures
