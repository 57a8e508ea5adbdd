#include "platform/keyboard/WaylandKeymap.hpp"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

TEST(WaylandKeymap, ACompositorThatDoesNotAnswerIsAnErrorAndLeavesTheLayoutAsItWas) {
    XkbKeyboardLayouts layouts({"de", ""});
    CompositorKeymap reader(layouts);
    const auto followed = WaylandKeymap::follow(reader, "/nonexistent/wayland-0");
    ASSERT_TRUE(std::holds_alternative<std::string>(followed));
    EXPECT_EQ(std::get<std::string>(followed), "no Wayland compositor answers");
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de");
}

} // namespace
} // namespace kestrova::platform
