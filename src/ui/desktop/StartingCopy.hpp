#pragma once

#include "app/ports/ProcessFacts.hpp"
#include "ui/ports/RunningCopyLock.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrova::ui::StartingCopy {

/// How a start went on: ended here, or runs as the running copy.
struct Outcome {
    /// The exit status when this process ends here: it handed over to the running copy, or that
    /// copy took nothing from it.
    std::optional<int> exitStatus{};
    /// The lock that makes this process the running copy; none in the dump mode, which runs
    /// whatever else runs, nor where no lock can be had.
    std::shared_ptr<RunningCopyLock> lock{};
};

/// The notifications a running copy listens for: the requests of later starts, and the screen's
/// lock.
std::vector<std::string> listenedNames(const BundleFacts& bundle);

/// Settles, before the program is built, whether this process runs: it takes the lock in the
/// program's runtime `folder`, or hands its request over to the copy that holds it. Tells `errors`
/// what it could not hand over.
Outcome settle(const std::optional<std::filesystem::path>& folder, const std::vector<std::string>& arguments,
               const BundleFacts& bundle, std::ostream& errors);

} // namespace kestrova::ui::StartingCopy
