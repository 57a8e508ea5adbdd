/*
 * Runs queued work on virtual time from one ordered map, keyed by due time in nanoseconds and then
 * by submission number. The queues and the scheduler share one State: async calls only add entries
 * there, and step, runUntilIdle and runUntil take them out one at a time. A stack of running
 * queues records nesting, because sleep and sync run other work inside the current task; sleep
 * passes over the queues on it, and sync reports a fault for them. The State's mutex is released
 * while work runs, so a task may itself queue, sleep or sync.
 */
#include "sim/scheduler/SimScheduler.hpp"

#include "core/support/CountedMutex.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace kestrova::sim {

using platform::AbsoluteTime;
using platform::Uptime;

namespace {

constexpr std::size_t mainQueueId = 0;
constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
// A run that does not end this long is taken for work that re-queues itself for ever.
constexpr std::size_t mostTasksPerRun = 1'000'000;

// A positive infinite delay becomes the last representable time instead of going through the
// conversion.
std::uint64_t delayNanoseconds(double seconds) {
    if (seconds > 0 && std::isinf(seconds)) {
        return never;
    }
    return platform::nanosecondsIn(seconds);
}

// Adds without wrapping round. With time at never - 5 and a span of 10, 10 > 5 gives never, where
// the plain sum would wrap to 4 and sort before everything else.
std::uint64_t later(std::uint64_t time, std::uint64_t span) {
    return span > never - time ? never : time + span;
}

void abortOnFault(const std::string& fault) {
    std::fprintf(stderr, "SimScheduler: %s\n", fault.c_str());
    std::abort();
}

} // namespace

// Held by shared pointer from the scheduler and from every queue, so a queue that outlives the
// scheduler can still submit.
struct SimScheduler::State {
    using Work = platform::WorkQueue::Work;
    struct Task {
        std::size_t queue;
        Work work;
        // Marks a repeating timer's firing, which does not keep runUntilIdle going.
        bool tick;
    };
    using Tasks = std::map<std::pair<std::uint64_t, std::uint64_t>, Task>;

    AbsoluteTime start;
    Uptime uptimeStart;

    mutable std::mutex mutex;
    // Virtual nanoseconds since the start; it only ever grows.
    std::uint64_t elapsed = 0;
    Tasks tasks;
    // The next task's number. It breaks ties between equal due times, and sync uses it to tell
    // earlier work from later.
    std::uint64_t submitted = 0;
    // Indexed by queue id, so the main queue's label must stay first, at mainQueueId.
    std::vector<std::string> labels{platform::MainQueue::mainLabel()};
    /// The queues whose work is running, outermost first.
    std::vector<std::size_t> stack;
    FaultHandler onFault = abortOnFault;

    // The delay counts from the current virtual time: half a second submitted at 2 s is filed
    // under 2,500,000,000 ns.
    void submit(std::size_t queue, double delay, Work work, bool tick) {
        std::lock_guard lock(mutex);
        tasks.emplace(std::pair{later(elapsed, delayNanoseconds(delay)), submitted++},
                      Task{queue, std::move(work), tick});
    }

    // The handler is copied and called unlocked, so it may use the scheduler. If it returns, the
    // lock is held again and the caller carries on, so each caller must cope with that.
    void fault(std::unique_lock<std::mutex>& lock, const std::string& what) {
        FaultHandler handler = onFault;
        lock.unlock();
        handler(what);
        lock.lock();
    }

    bool isRunning(std::size_t queue) const {
        return std::find(stack.begin(), stack.end(), queue) != stack.end();
    }

    /// The earliest task due by `until` whose queue `runnable` accepts.
    template <typename Runnable> Tasks::iterator earliest(std::uint64_t until, Runnable runnable) {
        // Map order makes the first match the earliest, and the search can stop at the first key
        // past the limit.
        for (auto it = tasks.begin(); it != tasks.end() && it->first.first <= until; ++it) {
            if (runnable(it->first.second, it->second)) {
                return it;
            }
        }
        return tasks.end();
    }

    /// Runs one task on its queue, unlocked, moving the time to its due time first.
    void run(std::unique_lock<std::mutex>& lock, Tasks::iterator it) {
        // A task may be overdue because its queue was busy during a nested sleep. Due at 3 s but
        // run at 5 s, it leaves the time at 5 s.
        elapsed = std::max(elapsed, it->first.first);
        Task task = std::move(it->second);
        // Taken out before unlocking, so that a sleep inside the work cannot find and run the same
        // task again.
        tasks.erase(it);
        // Pushed before unlocking, so that nested calls see this queue as running and keep its
        // work serial.
        stack.push_back(task.queue);
        lock.unlock();
        task.work();
        task.work = nullptr; // what it holds goes before the lock is taken again
        lock.lock();
        stack.pop_back();
    }

    bool hasWorkBesidesTimers() const {
        return std::any_of(tasks.begin(), tasks.end(), [](const auto& entry) { return !entry.second.tick; });
    }

    /// False, after reporting, when a driver is called from inside a task.
    bool atTopLevel(std::unique_lock<std::mutex>& lock) {
        if (stack.empty()) {
            return true;
        }
        fault(lock, "a driver was called from inside a task");
        return false;
    }

    void sync(std::size_t queue, Work work) {
        std::unique_lock lock(mutex);
        // Looks at the whole stack, not just its top, since a queue further out cannot finish
        // until this call returns.
        if (isRunning(queue)) {
            fault(lock, "sync on queue '" + labels[queue] + "' from its own work would wait for ever");
            return;
        }
        // Fixes which tasks go first: with 7 submitted so far, this queue's due tasks numbered 0
        // to 6 run before the work, while a task numbered 7 that one of them adds waits until
        // after it.
        const std::uint64_t before = submitted;
        const std::uint64_t now = elapsed;
        auto enqueuedBefore = [&](std::uint64_t order, const Task& task) {
            return task.queue == queue && order < before;
        };
        // Searched afresh after each run, because the task ran unlocked and may have added or
        // removed entries.
        for (auto it = earliest(now, enqueuedBefore); it != tasks.end(); it = earliest(now, enqueuedBefore)) {
            run(lock, it);
        }
        // The work runs directly in the caller and never enters the task map; the push alone makes
        // it count as this queue's work.
        stack.push_back(queue);
        lock.unlock();
        work();
        lock.lock();
        stack.pop_back();
    }
};

namespace {

class SimMainQueue final : public platform::MainQueue {
public:
    explicit SimMainQueue(std::shared_ptr<SimScheduler::State> state) : state_(std::move(state)) {}

    bool isMainThread() const override {
        std::lock_guard lock(state_->mutex);
        // Only the innermost work counts: a serial queue's task nested in main-queue work is not
        // on the main thread.
        return state_->stack.empty() || state_->stack.back() == mainQueueId;
    }
    void async(Work work) override { state_->submit(mainQueueId, 0, std::move(work), false); }
    void asyncAfter(Duration delay, Work work) override {
        state_->submit(mainQueueId, delay.inSeconds(), std::move(work), false);
    }

protected:
    void asyncTick(Duration delay, Work tick) override {
        // Submitted as a tick, unlike asyncAfter, so that a repeating timer alone does not keep
        // runUntilIdle busy.
        state_->submit(mainQueueId, delay.inSeconds(), std::move(tick), true);
    }

private:
    std::shared_ptr<SimScheduler::State> state_;
};

class SimSerialQueue final : public platform::SerialQueue {
public:
    SimSerialQueue(std::shared_ptr<SimScheduler::State> state, std::size_t id, std::string label,
                   platform::QualityOfService qos)
        : state_(std::move(state)), id_(id), label_(std::move(label)), qos_(qos) {}

    const std::string& label() const override { return label_; }
    platform::QualityOfService qualityOfService() const override { return qos_; }
    void async(Work work) override { state_->submit(id_, 0, std::move(work), false); }
    void asyncAfter(Duration delay, Work work) override {
        state_->submit(id_, delay.inSeconds(), std::move(work), false);
    }
    void sync(Work work) override { state_->sync(id_, std::move(work)); }

protected:
    void asyncTick(Duration delay, Work tick) override {
        state_->submit(id_, delay.inSeconds(), std::move(tick), true);
    }

private:
    std::shared_ptr<SimScheduler::State> state_;
    const std::size_t id_;
    const std::string label_;
    const platform::QualityOfService qos_;
};

} // namespace

SimScheduler::SimScheduler() : SimScheduler(AbsoluteTime{800'000'000.0}, Uptime{86'400'000'000'000}) {}

SimScheduler::SimScheduler(AbsoluteTime start, Uptime uptimeStart) : state_(std::make_shared<State>()) {
    state_->start = start;
    state_->uptimeStart = uptimeStart;
}

// Work still queued may hold the queues, and they the state: drop it so nothing is kept alive.
SimScheduler::~SimScheduler() {
    // Declared outside the locked block so that the work is destroyed after unlocking: a
    // destructor of something it holds may use a queue, which takes the same mutex.
    State::Tasks left;
    {
        std::lock_guard lock(state_->mutex);
        left.swap(state_->tasks);
    }
}

AbsoluteTime SimScheduler::now() const {
    return state_->start + elapsed();
}

Uptime SimScheduler::uptime() const {
    std::lock_guard lock(state_->mutex);
    return Uptime{state_->uptimeStart.nanoseconds + state_->elapsed};
}

double SimScheduler::elapsed() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<double>(state_->elapsed) / 1e9;
}

void SimScheduler::sleep(double seconds) {
    std::unique_lock lock(state_->mutex);
    if (CountedMutex::heldByThisThread() > 0) {
        // With a handler that returns, the sleep still goes ahead after the report.
        state_->fault(lock, "a lock is held across a sleep or an Accessibility call");
    }
    // Fixed before other work runs, so tasks that take time do not lengthen this sleep by
    // themselves.
    const std::uint64_t end = later(state_->elapsed, platform::nanosecondsIn(seconds));
    // The top level of a test is the main thread: main-queue work waits for it.
    const bool mainIsBusy = state_->stack.empty();
    auto runnable = [&](std::uint64_t, const State::Task& task) {
        return !state_->isRunning(task.queue) && !(mainIsBusy && task.queue == mainQueueId);
    };
    for (auto it = state_->earliest(end, runnable); it != state_->tasks.end();
         it = state_->earliest(end, runnable)) {
        state_->run(lock, it);
    }
    // Nested work may already have gone past the end. A 2 s sleep begun at 10 s ends at 12 s, but
    // if a task due at 11 s sleeps 3 s, this sleep returns at 14 s.
    state_->elapsed = std::max(state_->elapsed, end);
}

std::shared_ptr<platform::MainQueue> SimScheduler::mainQueue() {
    return std::make_shared<SimMainQueue>(state_);
}

std::shared_ptr<platform::SerialQueue> SimScheduler::makeSerialQueue(std::string label,
                                                                     platform::QualityOfService qos) {
    std::size_t id = 0;
    {
        std::lock_guard lock(state_->mutex);
        // Size and append share one lock, so the id is the label's index and no two queues get the
        // same one.
        id = state_->labels.size();
        state_->labels.push_back(label);
    }
    return std::make_shared<SimSerialQueue>(state_, id, std::move(label), qos);
}

bool SimScheduler::isMainThread() const {
    std::lock_guard lock(state_->mutex);
    return state_->stack.empty() || state_->stack.back() == mainQueueId;
}

std::string SimScheduler::currentQueueLabel() const {
    std::lock_guard lock(state_->mutex);
    return state_->labels[state_->stack.empty() ? mainQueueId : state_->stack.back()];
}

bool SimScheduler::step() {
    std::unique_lock lock(state_->mutex);
    if (!state_->atTopLevel(lock) || state_->tasks.empty()) {
        return false;
    }
    // The first entry may be a repeating timer's tick, which counts as a step like other work.
    state_->run(lock, state_->tasks.begin());
    return true;
}

std::size_t SimScheduler::runUntilIdle() {
    std::unique_lock lock(state_->mutex);
    std::size_t count = 0;
    if (!state_->atTopLevel(lock)) {
        return count;
    }
    // Ticks that fall due before the remaining work run in their place and are counted too; the
    // loop ends once ticks are all that is left.
    while (state_->hasWorkBesidesTimers()) {
        if (count == mostTasksPerRun) {
            state_->fault(lock, "still busy after a million tasks: work re-queues itself for ever");
            break;
        }
        state_->run(lock, state_->tasks.begin());
        ++count;
    }
    return count;
}

std::size_t SimScheduler::runUntil(AbsoluteTime time) {
    std::unique_lock lock(state_->mutex);
    std::size_t count = 0;
    if (!state_->atTopLevel(lock)) {
        return count;
    }
    // Turns the wanted time into a distance from now: 3 s after the start, a time of start + 5 s
    // gives a span of 2 s and a target of 5 s elapsed.
    const double span = time - (state_->start + static_cast<double>(state_->elapsed) / 1e9);
    const std::uint64_t target = later(state_->elapsed, platform::nanosecondsIn(span));
    auto any = [](std::uint64_t, const State::Task&) { return true; };
    // Work that these tasks add runs in the same call if it is due by the target.
    for (auto it = state_->earliest(target, any); it != state_->tasks.end();
         it = state_->earliest(target, any)) {
        if (count == mostTasksPerRun) {
            state_->fault(lock, "still busy after a million tasks: work re-queues itself for ever");
            break;
        }
        state_->run(lock, it);
        ++count;
    }
    // Moves on to the target even when no task was due, and never back if a task slept past it.
    state_->elapsed = std::max(state_->elapsed, target);
    return count;
}

void SimScheduler::setFaultHandler(FaultHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->onFault = std::move(handler);
}

} // namespace kestrova::sim
