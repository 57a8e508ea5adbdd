#pragma once

// Mail starting, ending and coming to the front, told to the model and to the workspace alike, so
// that Mail's elements, the workspace's notices and the front application agree.

#include "sim/mail/SimulatedMail.hpp"
#include "sim/workspace/FakeWorkspace.hpp"

namespace kestrova::sim {

class MailLife {
public:
    /// Enters the running Mail into `workspace`; both must outlive this.
    MailLife(SimulatedMail& mail, FakeWorkspace& workspace);

    /// Mail ends: every element of it answers -25202 and the workspace tells of the termination.
    void quit();
    /// Mail starts under `pid` with elements of its own; the workspace tells of the launch and the
    /// activation.
    void launch(std::int32_t pid);
    /// Mail comes to the front.
    void activate();
    /// `other`, started now unless it runs already, comes in front of Mail.
    void bringToFront(const platform::RunningApplication& other);

private:
    platform::RunningApplication application() const;

    SimulatedMail& mail_;
    FakeWorkspace& workspace_;
};

} // namespace kestrova::sim
