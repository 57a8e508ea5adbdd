#pragma once

#include "platform/clock/Clock.hpp"
#include "platform/process/ProcessRunner.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::sim {

/// One run as the fake saw it.
struct FakeProcessRun {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const FakeProcessRun&) const = default;
};

/// A process runner that starts nothing: it records each run and answers the exit the test set,
/// after the run's virtual duration on the clock.
class FakeProcessRunner final : public platform::ProcessRunner {
public:
    /// `clock` must outlive the runner.
    explicit FakeProcessRunner(platform::Clock& clock);

    /// What every later run answers; nothing means the program cannot be started.
    void setExit(std::optional<platform::ProcessExit> exit);
    /// Virtual seconds a started run takes before it answers.
    void setDuration(double seconds);

    std::vector<FakeProcessRun> runs() const;

    std::optional<platform::ProcessExit> run(const std::string& program,
                                             const std::vector<std::string>& arguments) override;

private:
    platform::Clock& clock_;
    mutable std::mutex mutex_;
    std::optional<platform::ProcessExit> exit_ = platform::ProcessExit{0};
    double duration_ = 0;
    std::vector<FakeProcessRun> runs_;
};

} // namespace kestrova::sim
