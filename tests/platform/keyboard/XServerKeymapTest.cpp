#include "platform/keyboard/XServerKeymap.hpp"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

TEST(XServerKeymap, AServerThatDoesNotAnswerIsAnErrorAndLeavesTheLayoutAsItWas) {
    XkbKeyboardLayouts layouts({"de", ""});
    // No server listens on a display of this number.
    const auto followed = XServerKeymap::follow(layouts, ":65000");
    ASSERT_TRUE(std::holds_alternative<std::string>(followed));
    EXPECT_EQ(std::get<std::string>(followed), "no X server answers");
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de");
}

} // namespace
} // namespace kestrova::platform
