#include "sim/mail/MailModel.hpp"

#include "sim/mail/MailScenario.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

using testing::ElementsAre;

std::vector<MailWindowId> windowIds(const MailState& state) {
    std::vector<MailWindowId> ids;
    for (const MailWindow& window : state.windows) {
        ids.push_back(window.id);
    }
    return ids;
}

TEST(MailModelTest, ARemovedMessageLeavesSelectionsAndClosesItsWindows) {
    MailModel model(MailScenario::defaultMail().messageWindow().state());
    const MailWindowId shown = model.state().windows.front().id;
    model.select(MailScenario::viewer, {"<plan-3@home.example>", "<news@club.example>"});
    int changes = 0;
    model.addListener([&] { ++changes; });

    model.removeMessage("<plan-3@home.example>");
    const MailState state = model.state();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.message("<plan-3@home.example>"), nullptr);
    EXPECT_EQ(state.window(shown), nullptr);
    EXPECT_EQ(std::get<MailViewer>(state.window(MailScenario::viewer)->content).selection,
              std::vector<std::string>{"<news@club.example>"});
}

TEST(MailModelTest, WindowsOpenInFrontWithFreshIdsAndComeForwardWhenRaised) {
    MailModel model(MailScenario::defaultMail().state());
    const MailWindowId first = model.openWindow({.content = MailCompose{}});
    model.closeWindow(first);
    const MailWindowId second = model.openWindow({.content = MailCompose{}});
    EXPECT_NE(second, first);
    EXPECT_THAT(windowIds(model.state()), ElementsAre(second, MailScenario::viewer));
    model.bringToFront(MailScenario::viewer);
    EXPECT_THAT(windowIds(model.state()), ElementsAre(MailScenario::viewer, second));
}

TEST(MailModelTest, TheListShowsAMailboxNewestFirst) {
    const MailState state = MailScenario::defaultMail().state();
    std::vector<std::string> subjects;
    for (const MailMessage* message : state.messagesIn(MailScenario::inbox())) {
        subjects.push_back(message->subject);
    }
    EXPECT_THAT(subjects, ElementsAre("Re: Holiday plans", "Friday's match", "Re: Holiday plans",
                                      "Your receipt", "Holiday plans"));
}

} // namespace
} // namespace kestrova::sim
