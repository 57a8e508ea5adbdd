#pragma once

#include "app/ports/URLOpener.hpp"

#include <map>

namespace kestrova::ui {

/// Opens URLs through Qt's desktop services, which hand each URL to whatever handles its scheme:
/// a handler this program registered (the simulated Mail takes Mail's message URLs) or the
/// system's. Linux cannot find an application by its bundle identifier, so the applications are
/// the ones given. Main thread only; the completion runs before `open` returns.
class QtURLOpener final : public URLOpener {
public:
    /// Where each application lies, by bundle identifier.
    using Installed = std::map<std::string, std::string>;

    explicit QtURLOpener(Installed installed) : installed_(std::move(installed)) {}

    std::optional<std::string> applicationLocation(const std::string& bundleIdentifier) override;
    /// The scheme of each URL picks who opens it; `application` only says where the caller found
    /// the one it expects.
    void open(const std::vector<std::string>& urls, const std::string& application,
              Completion completion) override;

private:
    Installed installed_;
};

} // namespace kestrova::ui
