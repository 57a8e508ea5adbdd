/*
 * Records each requested run, then waits on the given clock and returns a preset exit instead of
 * starting a program.
 */
#include "sim/process/FakeProcessRunner.hpp"

namespace kestrova::sim {

FakeProcessRunner::FakeProcessRunner(platform::Clock& clock) : clock_(clock) {}

void FakeProcessRunner::setExit(std::optional<platform::ProcessExit> exit) {
    std::lock_guard lock(mutex_);
    exit_ = exit;
}

void FakeProcessRunner::setDuration(double seconds) {
    std::lock_guard lock(mutex_);
    duration_ = seconds;
}

std::vector<FakeProcessRun> FakeProcessRunner::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

std::optional<platform::ProcessExit> FakeProcessRunner::run(const std::string& program,
                                                            const std::vector<std::string>& arguments) {
    std::optional<platform::ProcessExit> exit;
    double duration = 0;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the exit is looked at, so runs also lists programs that could not be
        // started.
        runs_.push_back({program, arguments});
        // Exit and duration are read together, so a setter called during the sleep affects later
        // runs only.
        exit = exit_;
        duration = duration_;
    }
    // The lock is not held across the sleep: the scheduler runs other work meanwhile.
    if (exit) {
        clock_.sleep(duration);
    }
    return exit;
}

} // namespace kestrova::sim
