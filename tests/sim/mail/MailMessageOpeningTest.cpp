/*
 * Checks what opening a message by its Message-ID does to a Mail model. On success the viewer
 * comes to the front, shows the message's mailbox and selects that message alone; on failure the
 * state stays equal to what it was. Both tests arrange the model through change before they call
 * open.
 */
#include "sim/mail/MailMessageOpening.hpp"

#include "sim/mail/MailScenario.hpp"

#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

const MailViewer& viewerOf(const MailState& state) {
    return std::get<MailViewer>(state.window(MailScenario::viewer)->content);
}

TEST(MailMessageOpening, ShowsTheMessageInItsMailboxAloneSelectedWithTheViewerInFront) {
    MailModel model(MailScenario::defaultMail().composeWindow().state());
    model.change([](MailState& state) {
        // The compose window lies in front, so the viewer is the last window. The search text, the
        // chosen mailbox and the sidebar focus set here are all things that open has to replace.
        auto& viewer = std::get<MailViewer>(state.windows.back().content);
        viewer.searchText = "plans";
        viewer.chosenMailbox = MailboxPath{"Home", "Receipts"};
        state.windows.back().focus = MailWindowFocus::sidebar;
    });

    ASSERT_TRUE(MailMessageOpening::open(model, "<lunch@work.example>"));
    const MailState state = model.state();
    EXPECT_EQ(state.windows.front().id, MailScenario::viewer);
    EXPECT_EQ(state.windows.front().focus, MailWindowFocus::messageList);
    EXPECT_EQ(viewerOf(state).shownMailbox, (MailboxPath{"Work", "Inbox"}));
    EXPECT_EQ(viewerOf(state).sidebarSelection(), (MailboxPath{"Work", "Inbox"}));
    EXPECT_EQ(viewerOf(state).searchText, "");
    EXPECT_EQ(viewerOf(state).selection, std::vector<std::string>{"<lunch@work.example>"});
}

TEST(MailMessageOpening, ChangesNothingWhenTheMessageOrMailIsNotThere) {
    static const struct {
        const char* name;
        const char* messageId;
        std::function<void(MailState&)> arrange;
    } cases[] = {
        {"unknown Message-ID", "<gone@work.example>", [](MailState&) {}},
        {"without its brackets", "lunch@work.example", [](MailState&) {}},
        {"Mail not running", "<lunch@work.example>", [](MailState& state) { state.running = false; }},
        {"no viewer", "<lunch@work.example>", [](MailState& state) { state.windows.clear(); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        MailModel model(MailScenario::defaultMail().state());
        model.change(entry.arrange);
        // Taken after the row's own arrangement, so only what open does can make a difference.
        // Comparing whole states also catches a change made halfway.
        const MailState before = model.state();
        EXPECT_FALSE(MailMessageOpening::open(model, entry.messageId));
        EXPECT_EQ(model.state(), before);
    }
}

} // namespace
} // namespace kestrova::sim
