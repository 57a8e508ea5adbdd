#pragma once

// One list of what the application's recording fakes were asked, in the order asked, so that a
// test can check the order across objects.

#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

struct Journal {
    std::vector<std::string> lines;

    void note(std::string line) { lines.push_back(std::move(line)); }
    /// The lines noted since the last call, which forgets them.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

} // namespace kestrova::fixtures
