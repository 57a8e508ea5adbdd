#pragma once

// The workspace's side of opening URLs with a given application.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class URLOpener {
public:
    /// Nothing on success, else why the URLs were not opened. Called on any thread.
    using Completion = std::function<void(std::optional<std::string> error)>;

    virtual ~URLOpener() = default;

    /// Where the application with this bundle identifier lies; nothing when it is not installed.
    virtual std::optional<std::string> applicationLocation(const std::string& bundleIdentifier) = 0;
    /// Asks `application` to open `urls` and returns at once.
    virtual void open(const std::vector<std::string>& urls, const std::string& application,
                      Completion completion) = 0;
};

} // namespace kestrova
