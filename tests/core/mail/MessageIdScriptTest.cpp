/*
 * Holds the script source to its outer shape: the guard that raises error -600 while Mail is not
 * running must come first, and the closing of the timeout block must come last.
 */
#include "core/mail/MessageIdScript.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(MessageIdScriptTest, TheScriptTextIsTenLinesWithoutATrailingLineFeed) {
    const std::string& text = MessageIdScript::source();
    EXPECT_EQ(std::ranges::count(text, '\n'), 9);
    EXPECT_TRUE(
        text.starts_with("if application id \"com.apple.mail\" is not running then error number -600\n"));
    EXPECT_TRUE(text.ends_with("    end tell\nend timeout"));
}

} // namespace
} // namespace kestrova
