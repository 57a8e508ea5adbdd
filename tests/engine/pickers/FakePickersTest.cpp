#include "support/engine/FakePickers.hpp"

#include "sim/scheduler/SimScheduler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/gregocal.h>

namespace kestrova {
namespace {

using fixtures::FakePickers;
using ::testing::ElementsAre;

/// The stand-in hub keeps the promises the engine relies on; each answer is noted as text.
struct FakePickersTest : ::testing::Test {
    // Asks the hub inside the completion whether anything is presented, so the noted text also
    // records if a picker was still open at that moment.
    PickerPresenting::Completion noting(std::string name) {
        return [this, name](std::optional<Pick> pick) {
            answers.push_back(name + (pick ? " picked" : " nothing") +
                              (hub.isPresented() ? " while open" : ""));
        };
    }

    sim::SimScheduler scheduler;
    FakePickers hub{scheduler.mainQueue()};
    std::vector<std::string> answers;
    const PickerKind moveTo = PickerKind::mailbox(MailboxPickerMode::moveTo);
    const Pick garden = Pick::mailbox(MailboxEntry({"Home", "Garden"}, {0, 6}), MailboxPickerMode::moveTo);
};

// The two requests differ in mode, moveTo and goTo, yet count as the same open kind, so the second
// is turned away and the first stays. Once chosen, the picker is gone and a second choice returns
// false.
TEST_F(FakePickersTest, ASecondPresentOfAnOpenKindIsAnsweredWithNothingBeforeItReturns) {
    hub.present(moveTo, 4242, std::nullopt, noting("first"));
    hub.present(PickerKind::mailbox(MailboxPickerMode::goTo), 4242, std::nullopt, noting("second"));
    EXPECT_THAT(answers, ElementsAre("second nothing while open"));
    EXPECT_TRUE(hub.choose(moveTo, garden));
    EXPECT_FALSE(hub.choose(moveTo, garden));
    EXPECT_THAT(answers, ElementsAre("second nothing while open", "first picked"));
}

TEST_F(FakePickersTest, DismissAndMailQuittingAnswerEveryOpenPickerWithNothing) {
    hub.present(moveTo, 4242, std::nullopt, noting("mailbox"));
    hub.present(PickerKind::palette(), 4242, std::nullopt, noting("palette"));
    hub.present(PickerKind::snippets(), 5000, std::nullopt, noting("snippets"));
    // Answers only the two pickers of process 4242. The one for 5000 is still up, hence "while
    // open" in both notes; dismiss() then closes it before answering, so its note lacks those
    // words.
    hub.mailQuit(4242);
    EXPECT_TRUE(hub.isPresented());
    hub.dismiss();
    EXPECT_FALSE(hub.isPresented());
    EXPECT_THAT(answers,
                ElementsAre("mailbox nothing while open", "palette nothing while open", "snippets nothing"));
}

TEST_F(FakePickersTest, APickerShowsWhenItsContentComesOrAfterAMoment) {
    hub.present(moveTo, 4242, std::nullopt, noting("mailbox"));
    hub.present(PickerKind::palette(), 4242, std::nullopt, noting("palette"));
    // Mailbox content shows the mailbox picker alone; the palette has received nothing and appears
    // only after showDelay.
    hub.offer(PickerContent::mailboxes({}));
    EXPECT_TRUE(hub.isVisible(moveTo));
    EXPECT_FALSE(hub.isVisible(PickerKind::palette()));
    scheduler.runUntil(scheduler.now() + FakePickers::showDelay);
    EXPECT_TRUE(hub.isVisible(PickerKind::palette()));
}

TEST_F(FakePickersTest, TheSnoozePickerHoldsAReturnTypedBeforeItMayActUntilItsContentComes) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::GregorianCalendar calendar(status);
    hub.present(PickerKind::snooze(), 4242, std::nullopt, noting("snooze"));
    // The choice is accepted, so choose() returns true, but the completion waits until the content
    // is offered.
    EXPECT_TRUE(hub.choose(PickerKind::snooze(), Pick::snooze(86400.0, calendar)));
    EXPECT_TRUE(answers.empty());
    hub.offer(PickerContent::snooze());
    EXPECT_THAT(answers, ElementsAre("snooze picked"));
}

} // namespace
} // namespace kestrova
