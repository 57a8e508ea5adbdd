/*
 * Checks which events a MailSelectModeWatcher passes to its callback while a simulated Mail
 * changes under it. watch makes an observer, registers the targets on it and then attaches it; a
 * test next changes the model, posts accessibility notifications or injects clicks. heard settles
 * the scheduler, then hands over and empties the shared events list, so each expectation covers
 * only what came since the last one.
 */
#include "engine/workflows/MailSelectModeWatcher.hpp"

#include "engine/workflows/MailSelectModeActions.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Event = SelectModeWatcher::Event;
using sim::MailScenario;

/// Clicks a test makes, as the window system would report them.
struct InjectedClicks : platform::MouseDownMonitor {
    // Held by pointer because std::function cannot be compared, and removal has to find one
    // handler among several.
    std::vector<std::shared_ptr<std::function<void()>>> handlers;

    platform::Subscription addGlobalMouseDownMonitor(std::function<void()> handler) override {
        auto shared = std::make_shared<std::function<void()>>(std::move(handler));
        handlers.push_back(shared);
        return platform::Subscription([this, shared] { std::erase(handlers, shared); });
    }
    void click() {
        // Walks a copy, so a handler that adds or drops a monitor while it runs does not spoil the
        // loop.
        for (const auto& handler : std::vector(handlers)) {
            (*handler)();
        }
    }
};

struct MailSelectModeWatcherTest : ::testing::Test, MailActionsRig {
    // Declared before the watcher, which is built on it and is destroyed first.
    InjectedClicks clicks;
    std::shared_ptr<MailSelectModeWatcher> watcher =
        std::make_shared<MailSelectModeWatcher>(fake, scheduler.mainQueue(), clicks);
    std::vector<Event> events;

    void SetUp() override {
        scripted = false;
        show(MailScenario::defaultMail());
        watcher->setOnEvent([this](Event event) { events.push_back(event); });
    }

    SelectModeWatcher::Targets targets(bool withWindow = true) {
        return {fake.createApplication(pid()), element("w1/list"),
                withWindow ? std::optional(element("w1")) : std::nullopt,
                MailSelectModeActions::scrollBarOf(fake, element("w1/list"))};
    }
    void watch(const SelectModeWatcher::Targets& watched) {
        const std::shared_ptr<platform::AXObserver> observer = watcher->makeObserver(pid());
        ASSERT_TRUE(observer);
        watcher->registerTargets(observer, watched);
        watcher->attach(observer, pid());
    }
    std::vector<Event> heard() {
        settle();
        return std::exchange(events, {});
    }
};

TEST_F(MailSelectModeWatcherTest, ReportsWhatHappensToTheList) {
    watch(targets());
    EXPECT_EQ(watcher->pid(), pid());

    mail->model().select(MailScenario::viewer, {});
    EXPECT_EQ(heard(), std::vector{Event::selectionChanged});

    mail->model().focus(MailScenario::viewer, sim::MailWindowFocus::sidebar);
    EXPECT_EQ(heard(), std::vector{Event::focusChanged});

    fake.postNotification(node("w1/listScroll/scrollBar"), "AXValueChanged");
    fake.postNotification(node("w1"), "AXWindowMoved");
    // Two notifications give two events; they are not merged.
    EXPECT_EQ(heard(), (std::vector{Event::layoutChanged, Event::layoutChanged}));

    fake.postNotification(node("w1/list"), "AXTitleChanged");
    EXPECT_EQ(heard(), std::vector<Event>{}) << "a name outside the table";

    clicks.click();
    EXPECT_EQ(heard(), std::vector{Event::click});
}

TEST_F(MailSelectModeWatcherTest, WithoutAWindowTheListIsStillWatched) {
    watch(targets(false));
    // The window was not among the targets, so its move gives no event.
    fake.postNotification(node("w1"), "AXWindowMoved");
    mail->model().select(MailScenario::viewer, {});
    EXPECT_EQ(heard(), std::vector{Event::selectionChanged});
}

TEST_F(MailSelectModeWatcherTest, NothingIsReportedOnceStopped) {
    watch(targets());
    watch(targets());
    EXPECT_EQ(clicks.handlers.size(), 1u) << "a second attach replaces the first";
    clicks.click();
    EXPECT_EQ(heard(), std::vector{Event::click}) << "one monitor, one event";

    mail->model().select(MailScenario::viewer, {});
    // Stopped before anything settles, so the selection's delivery is still waiting when heard
    // runs the queue.
    watcher->stop();
    EXPECT_EQ(heard(), std::vector<Event>{}) << "a delivery queued before the stop";
    EXPECT_EQ(watcher->pid(), std::nullopt);
    EXPECT_TRUE(clicks.handlers.empty());
    // Stopping a watcher that has already stopped is allowed.
    watcher->stop();
}

} // namespace
} // namespace kestrova
