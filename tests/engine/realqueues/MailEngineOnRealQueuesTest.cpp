#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/dispatch/ThreadDispatch.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/MailKeys.hpp"
#include "sim/mail/MailLife.hpp"
#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/MailWindowList.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/system/FakeHIDSystem.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "support/engine/EnginePorts.hpp"
#include "support/engine/FakePickers.hpp"
#include "support/engine/MailKeyCodes.hpp"
#include "support/engine/RecordingDelegate.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::RecordingDelegate;
using sim::MailScenario;

constexpr std::uint16_t vKey = 9;
const PickerKind moveToPicker = PickerKind::mailbox(MailboxPickerMode::moveTo);
/// Selected in the default Mail, then archived.
const std::string archivedMessage = "<plan-3@home.example>";

std::vector<std::string> selection(const sim::SimulatedMail& mail) {
    return std::get<sim::MailViewer>(mail.model().state().window(MailScenario::viewer)->content).selection;
}

/// Whether Mail's Move to item reads enabled through Accessibility, as the engine reads it.
bool moveItemEnabled(sim::SimulatedMail& mail, sim::FakeAX& fake) {
    const auto node = mail.facade().node(
        fmt::format("menubar/{}/menu/{}", MailMenuIdentifier::messageMenu, MailMenuIdentifier::moveTo));
    return node && fake.copyAttributeValue(fake.element(*node), "AXEnabled").value == platform::AXValue(true);
}

std::optional<MailboxEntry> offered(const fixtures::FakePickers& pickers,
                                    const std::vector<std::string>& displayPath) {
    for (const PickerContent& content : pickers.offers()) {
        if (const auto* mailboxes = content.as<PickerContent::Mailboxes>()) {
            for (const MailboxEntry& entry : mailboxes->entries) {
                if (entry.displayPath == displayPath) {
                    return entry;
                }
            }
        }
    }
    return std::nullopt;
}

/// The engine as the application runs it: its main loop on this thread, a thread for each serial
/// queue, the system clock, and the simulated Mail reached through the fake platform from every
/// one of those threads.
struct RealQueuesRig {
    RealQueuesRig() {
        events.setFrontmost(mail.pid());
        sim::MailBundle::writeTables(root.path(), sim::MailStringCatalog::tables());
        sim::MailBundle::writeInfo(root.path());
    }

    MailEngine::Ports ports() {
        return fixtures::enginePorts(*this, clock, dispatch, fixtures::simulatedMailStrings(fake, clock));
    }

    platform::SystemClock clock;
    platform::ThreadDispatch dispatch;
    sim::FakeAX fake{clock};
    sim::FakeEventServices events{clock, dispatch.mainQueue()};
    sim::FakeWorkspace workspace;
    sim::FakeHIDSystem hid;
    TemporaryFolder root;
    platform::RootedFileSource files{root.path()};
    sim::FakeSystemFacts system;
    platform::XkbKeyboardLayouts layouts{{"us", "mac"}};
    sim::SimulatedMail mail{fake, MailScenario::defaultMail()};
    sim::MailLife life{mail, workspace};
    sim::MailEffects effects{mail, fake, dispatch, clock, MailScenario::defaultMail().menuQuirks()};
    sim::MailWrites writes{mail, fake, dispatch};
    sim::MailKeys keys{mail, events, dispatch};
    sim::MailWindowList windowList{mail, events};
    std::shared_ptr<fixtures::FakePickers> pickers =
        std::make_shared<fixtures::FakePickers>(dispatch.mainQueue());
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    MailAdapterState mailState;
};

/// Steps of a scenario on the main loop: each waits for its condition, checked every few
/// milliseconds, then acts; the loop ends after the last one, or when the scenario takes too long.
class Steps {
public:
    struct Step {
        std::string waitsFor;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    /// Runs `steps` on `dispatch`'s main loop; answers what the step that never came waited for.
    static std::optional<std::string> run(platform::ThreadDispatch& dispatch, platform::Clock& clock,
                                          std::vector<Step> steps) {
        // Far beyond what the scenario needs, even under a race detector on a busy machine.
        const double deadline = clock.now().secondsSince2001 + 60;
        std::size_t next = 0;
        std::optional<std::string> stuck;
        platform::RepeatingTimer timer =
            dispatch.mainQueue()->scheduleRepeating(Duration::seconds(0.005), Duration::seconds(0.001), [&] {
                while (next < steps.size() && steps[next].ready()) {
                    steps[next++].act();
                }
                if (next == steps.size() || clock.now().secondsSince2001 > deadline) {
                    stuck = next < steps.size() ? std::optional(steps[next].waitsFor) : std::nullopt;
                    dispatch.mainLoop().quit();
                }
            });
        dispatch.mainLoop().run();
        timer.invalidate();
        return stuck;
    }
};

struct MailEngineOnRealQueuesTest : ::testing::Test {};

TEST_F(MailEngineOnRealQueuesTest, AKeyAPickerAndASelfCheckRunAcrossTheQueuesAndTheEngineIsReleased) {
    RealQueuesRig rig;
    std::shared_ptr<MailEngine> engine = MailEngine::make(rig.ports(), rig.pickers);
    engine->setDelegate(rig.delegate);
    std::weak_ptr<MailEngine> released = engine;
    const RecordingDelegate& delegate = *rig.delegate;
    std::vector<std::string> selectedAfterArchive;

    const std::optional<std::string> stuck = Steps::run(
        rig.dispatch, rig.clock,
        {
            {"start", [] { return true; }, [&] { ASSERT_TRUE(engine->start()); }},
            {"the self-check", [&] { return !delegate.selfChecks.empty(); },
             [&] { rig.events.press({fixtures::keyCode::e}); }},
            // Mail moves the message and selects the next one a moment after the archive, on its
            // own queue; a key pressed in between finds nothing selected, as in Mail. Its model
            // changes before its Accessibility elements show the change, so the key waits until
            // the Move to item reads enabled there too.
            {"archive and the next selection",
             [&] {
                 const std::vector<std::string> selected = selection(rig.mail);
                 return !delegate.outcomes.empty() && !selected.empty() &&
                        selected.front() != archivedMessage && moveItemEnabled(rig.mail, rig.fake);
             },
             [&] {
                 selectedAfterArchive = selection(rig.mail);
                 rig.events.press({vKey});
             }},
            {"the picker's mailboxes", [&] { return !rig.pickers->offers().empty(); },
             [&] {
                 const std::optional<MailboxEntry> receipts = offered(*rig.pickers, {"Home", "Receipts"});
                 ASSERT_TRUE(receipts);
                 rig.pickers->choose(moveToPicker, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
             }},
            // The engine reports the press; Mail moves the message a moment later on its queue.
            {"the move",
             [&] {
                 return delegate.outcomes.size() == 2 &&
                        (!delegate.outcomes[1].succeeded ||
                         rig.mail.model().state().message(selectedAfterArchive.front())->mailbox !=
                             sim::MailboxPath{"Home", "Inbox"});
             },
             [&] { engine.reset(); }},
        });

    // A key the engine sees late (the main loop starved on a loaded machine) goes on to Mail.
    EXPECT_EQ(stuck, std::nullopt) << rig.events.keysReceived(rig.mail.pid()).size() << " keys went to Mail";
    EXPECT_TRUE(released.expired());
    ASSERT_EQ(delegate.selfChecks.size(), 1u);
    EXPECT_TRUE(delegate.selfChecks.front().allPassed());
    ASSERT_EQ(delegate.outcomes.size(), 2u);
    EXPECT_EQ(delegate.outcomes[0].command, Command::archive);
    EXPECT_TRUE(delegate.outcomes[0].succeeded);
    EXPECT_EQ(delegate.outcomes[1].command, Command::moveTo);
    EXPECT_TRUE(delegate.outcomes[1].succeeded)
        << (delegate.outcomes[1].failure ? rawValue(delegate.outcomes[1].failure->reason)
                                         : std::string_view("no reason"));
    const sim::MailState state = rig.mail.model().state();
    EXPECT_EQ(state.message(archivedMessage)->mailbox, (sim::MailboxPath{"Home", "Archive"}));
    ASSERT_EQ(selectedAfterArchive.size(), 1u);
    EXPECT_EQ(state.message(selectedAfterArchive.front())->mailbox, (sim::MailboxPath{"Home", "Receipts"}));
}

} // namespace
} // namespace kestrova
