/*
 * Checks that the contexts keep their order and that each raw name converts back to its context.
 */
#include "core/commands/CommandContext.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(CommandContext, DecodesExactlyItsFourNames) {
    EXPECT_EQ(allCases<CommandContext>(),
              (std::array{CommandContext::messageList, CommandContext::readingPane,
                          CommandContext::messageWindow, CommandContext::composeWindow}));
    for (CommandContext context : allCases<CommandContext>()) {
        EXPECT_EQ(fromRawValue<CommandContext>(rawValue(context)), context);
    }
    EXPECT_EQ(rawValue(CommandContext::readingPane), "readingPane");
    // Lookup is exact: different letter case, a shortened name and empty text all give no context.
    for (const char* text : {"MessageList", "messagelist", "compose", ""}) {
        EXPECT_EQ(fromRawValue<CommandContext>(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace kestrova
