/*
 * Checks how the commands that step inside a conversation turn into plain list movement when fewer
 * than two messages show. The routing takes the message count as a callable, so the tests can see
 * whether it was asked for. The same fallback pairs decide whether a held key still continues the
 * command that is running.
 */
#include "core/commands/ConversationRouting.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace kestrova {
namespace {

struct RouteCase {
    Command command;
    // Both an empty count and a count below 2 lead to the list; 2 is the smallest value that keeps
    // the in-conversation command.
    std::optional<int> shown;
    Command routed;
    // Expected number of count lookups: one for an in-conversation command and zero for others,
    // which must not pay for a lookup they do not need.
    int calls;
};

TEST(ConversationRouting, RoutesInConversationMovesToTheListUnlessTwoMessagesShow) {
    const RouteCase cases[] = {
        {Command::nextInConversation, 1, Command::next, 1},
        {Command::nextInConversation, std::nullopt, Command::next, 1},
        {Command::nextInConversation, 2, Command::nextInConversation, 1},
        {Command::previousInConversation, 0, Command::previous, 1},
        {Command::previousInConversation, 5, Command::previousInConversation, 1},
        {Command::archive, 5, Command::archive, 0},
        {Command::next, 1, Command::next, 0},
    };
    for (const RouteCase& c : cases) {
        int calls = 0;
        const auto shown = [&] {
            ++calls;
            return c.shown;
        };
        EXPECT_EQ(ConversationRouting::route(c.command, shown), c.routed) << rawValue(c.command);
        EXPECT_EQ(calls, c.calls) << rawValue(c.command);
    }
}

TEST(ConversationRouting, UnsetCountRoutesToTheList) {
    // The braces replace the callable itself, not its result, so the route has to be found without
    // calling it.
    EXPECT_EQ(ConversationRouting::route(Command::nextInConversation, {}), Command::next);
}

TEST(ConversationRouting, ListFallback) {
    EXPECT_EQ(ConversationRouting::listFallback(Command::nextInConversation), Command::next);
    EXPECT_EQ(ConversationRouting::listFallback(Command::previousInConversation), Command::previous);
    EXPECT_EQ(ConversationRouting::listFallback(Command::next), std::nullopt);
}

TEST(ConversationRouting, ARepeatContinuesItsCommandOrTheRoutedFallback) {
    EXPECT_TRUE(ConversationRouting::continues(Command::next, Command::next));
    EXPECT_TRUE(ConversationRouting::continues(Command::next, Command::nextInConversation));
    EXPECT_TRUE(ConversationRouting::continues(Command::previous, Command::previousInConversation));
    EXPECT_TRUE(ConversationRouting::continues(Command::nextInConversation, Command::nextInConversation));
    // The relation needs the same direction and is not symmetric: next continues for
    // nextInConversation, whose fallback it is, but nextInConversation does not continue for next.
    EXPECT_FALSE(ConversationRouting::continues(Command::previous, Command::nextInConversation));
    EXPECT_FALSE(ConversationRouting::continues(Command::nextInConversation, Command::next));
    EXPECT_FALSE(ConversationRouting::continues(Command::next, std::nullopt));
    EXPECT_FALSE(ConversationRouting::continues(Command::next, Command::archive));
}

} // namespace
} // namespace kestrova
