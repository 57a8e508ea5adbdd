/*
 * Notes each call to the problem monitor in the journal and looks for no problems itself; the
 * self-check report is dropped, so only its arrival can be tested.
 */
#pragma once

#include "app/status/ProblemMonitor.hpp"
#include "support/app/Journal.hpp"

namespace kestrova::fixtures {

class RecordingProblems final : public ProblemMonitor {
public:
    RecordingProblems(Journal& journal, Setup handed) : setup(std::move(handed)), journal_(journal) {}

    void update() override { journal_.note("problems.update"); }
    void start() override { journal_.note("problems.start"); }
    void setSelfCheck(const SelfCheckReport&) override { journal_.note("problems.selfCheck"); }

    // Kept public so that a test can reach what the monitor was made with.
    Setup setup;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
