// Cost of the engine's key intake from a key-down event to the key gate's verdict, with the
// simulated Mail answering at once, on the three most frequent routes. Each case also counts the
// Accessibility calls one key press makes before its verdict: on the platform each of them costs
// far more than the whole gate.

#include "engine/mailengine/MailEngine.hpp"
#include "engine/pickers/PickerPresenting.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailLife.hpp"
#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailWindowList.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/system/FakeHIDSystem.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "support/engine/EnginePorts.hpp"
#include "support/engine/SimulatedMailStrings.hpp"

#include <benchmark/benchmark.h>
#include <memory>

namespace kestrova {
namespace {

/// No picker ever opens on these routes.
class NoPickers final : public PickerPresenting {
public:
    bool isPresented() const override { return false; }
    void present(const PickerKind&, std::int32_t, std::optional<platform::AXRect>,
                 Completion completion) override {
        completion(std::nullopt);
    }
    void offer(const PickerContent&) override {}
    void typeKey(std::uint16_t, const KeyInput&) override {}
    void dismiss() override {}
};

/// The engine, started, over the simulated Mail with focus in its message list.
struct Bench {
    Bench() {
        events.setFrontmost(mail.pid());
        engine = MailEngine::make(fixtures::enginePorts(*this, scheduler, scheduler,
                                                        fixtures::simulatedMailStrings(fake, scheduler)),
                                  std::make_shared<NoPickers>());
        engine->start();
        scheduler.runUntilIdle();
    }

    platform::EventRef key(platform::EventType type, std::uint16_t keyCode) const {
        auto event = std::make_shared<platform::Event>(type, 0, scheduler.uptime().nanoseconds);
        event->setIntegerField(platform::EventField::keyboardEventKeycode, keyCode);
        event->setIntegerField(platform::EventField::keyboardEventKeyboardType, 40);
        return event;
    }

    /// Measures the key-down of `keyCode` alone; its key-up and whatever it started run untimed,
    /// then `between` leaves the engine as it was.
    void run(benchmark::State& state, std::uint16_t keyCode, const std::function<void()>& between) {
        std::size_t calls = 0;
        for (auto _ : state) {
            const platform::EventRef down = key(platform::EventTypeCode::keyDown, keyCode);
            benchmark::DoNotOptimize(engine->handle(platform::EventTypeCode::keyDown, down));
            state.PauseTiming();
            calls += fake.callLog().size();
            engine->handle(platform::EventTypeCode::keyUp, key(platform::EventTypeCode::keyUp, keyCode));
            scheduler.runUntilIdle();
            between();
            fake.clearCallLog();
            state.ResumeTiming();
        }
        state.counters["axCallsPerKey"] =
            benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    }

    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::FakeEventServices events{scheduler, scheduler.mainQueue()};
    sim::FakeWorkspace workspace;
    sim::FakeHIDSystem hid;
    platform::XkbKeyboardLayouts layouts{{"us", "mac"}};
    /// No string tables: the start's self-check reads the menus only.
    platform::RootedFileSource files{"/nonexistent"};
    sim::FakeSystemFacts system;
    sim::SimulatedMail mail{fake, sim::MailScenario::defaultMail()};
    sim::MailLife life{mail, workspace};
    sim::MailWindowList windowList{mail, events};
    MailAdapterState mailState;
    std::shared_ptr<MailEngine> engine;
};

constexpr std::uint16_t keyE = 14;
constexpr std::uint16_t engineKeyG = 5;
constexpr std::uint16_t engineKeyJ = 38;

/// Another application in front: every key passes.
void BM_MailEngineHandle_PassRoute(benchmark::State& state) {
    Bench bench;
    bench.life.bringToFront({777, "org.example.editor", "", false});
    bench.scheduler.runUntilIdle();
    bench.fake.clearCallLog();
    bench.run(state, keyE, [] {});
}
BENCHMARK(BM_MailEngineHandle_PassRoute);

/// j in the message list: Next message, run at once.
void BM_MailEngineHandle_SingleKeyCommand(benchmark::State& state) {
    Bench bench;
    bench.fake.clearCallLog();
    bench.run(state, engineKeyJ, [] {});
}
BENCHMARK(BM_MailEngineHandle_SingleKeyCommand);

/// g in the message list: the gate waits for the second key.
void BM_MailEngineHandle_PrefixKey(benchmark::State& state) {
    Bench bench;
    bench.fake.clearCallLog();
    // A stop and a start forget the waiting prefix, as when the application takes the tap down and up.
    bench.run(state, engineKeyG, [&bench] {
        bench.engine->stop();
        bench.engine->start();
    });
}
BENCHMARK(BM_MailEngineHandle_PrefixKey);

} // namespace
} // namespace kestrova
