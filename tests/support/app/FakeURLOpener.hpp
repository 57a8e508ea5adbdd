#pragma once

#include "app/ports/URLOpener.hpp"
#include "support/app/Journal.hpp"

#include <map>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// Installed applications by bundle identifier; each open is noted and its completion kept for
/// the test to call, from whichever thread it likes.
class FakeURLOpener final : public URLOpener {
public:
    explicit FakeURLOpener(Journal& journal) : journal_(journal) {}

    std::optional<std::string> applicationLocation(const std::string& bundleIdentifier) override {
        const auto found = installed.find(bundleIdentifier);
        return found == installed.end() ? std::nullopt : std::optional(found->second);
    }
    void open(const std::vector<std::string>& urls, const std::string& application,
              Completion completion) override {
        for (const std::string& url : urls) {
            journal_.note("open " + url + " with " + application);
        }
        completions.push_back(std::move(completion));
    }

    std::map<std::string, std::string> installed{{"com.apple.mail", "/System/Applications/Mail.app"}};
    std::vector<Completion> completions;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
