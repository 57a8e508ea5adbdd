#include "engine/mail/SnoozeDialog.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

using sim::MailScenario;
using SnoozeDialog::Availability;

const MailStrings english{"en", {{MailString::schedule, "Schedule"}}, {}};

struct SnoozeAvailabilityTest : testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};

    Availability availabilityIn(const MailScenario& scenario, std::optional<MailStrings> strings = english,
                                double latency = 0) {
        sim::SimulatedMail mail(fake, scenario);
        fake.setLatency(mail.pid(), latency);
        fake.clearCallLog();
        const SnoozeDialog::StringsOf stringsOf = [&strings](std::int32_t) { return strings; };
        return SnoozeDialog::availability(fake, scheduler, stringsOf, mail.pid());
    }
};

TEST_F(SnoozeAvailabilityTest, TellsWhetherMailsRemindMeItemCanBeUsed) {
    const double hung = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        MailScenario scenario;
        std::optional<MailStrings> strings;
        double latency;
        Availability expected;
    } cases[] = {
        {"a selected message", MailScenario::defaultMail(), english, 0, Availability::available},
        {"nothing selected", MailScenario::defaultMail().selection(0), english, 0,
         Availability::itemDisabled},
        {"no such item",
         MailScenario::defaultMail().withoutIdentifier(std::string(MailMenuIdentifier::remindMeLater)),
         english, 0, Availability::itemMissing},
        {"language unknown", MailScenario::defaultMail(), std::nullopt, 0, Availability::stringsMissing},
        {"no schedule string", MailScenario::defaultMail(),
         MailStrings{"en", {{MailString::archive, "Archive"}}, {}}, 0, Availability::stringsMissing},
        {"Mail hung", MailScenario::defaultMail(), english, hung, Availability::notResponding},
        {"no menu bar", MailScenario::defaultMail().noMenuBar(), english, 0, Availability::notResponding},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(availabilityIn(example.scenario, example.strings, example.latency), example.expected);
    }
}

TEST_F(SnoozeAvailabilityTest, AsksMailNothingWhileItsStringsAreUnknown) {
    EXPECT_EQ(availabilityIn(MailScenario::defaultMail(), std::nullopt), Availability::stringsMissing);
    EXPECT_TRUE(fake.callLog().empty());
}

TEST_F(SnoozeAvailabilityTest, SearchesWithQuarterSecondTimeOuts) {
    ASSERT_EQ(availabilityIn(MailScenario::defaultMail()), Availability::available);
    const auto calls = fake.callLog();
    ASSERT_FALSE(calls.empty());
    for (const sim::FakeAXCall& call : calls) {
        EXPECT_LE(call.timeout, 0.25f);
    }
}

} // namespace
} // namespace kestrova
