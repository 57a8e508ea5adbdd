/*
 * Looks applications up in a fixed map and hands URLs to the desktop one by one, gathering any
 * failure into a single answer.
 */
#include "ui/ports/QtURLOpener.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace kestrova::ui {

std::optional<std::string> QtURLOpener::applicationLocation(const std::string& bundleIdentifier) {
    const auto found = installed_.find(bundleIdentifier);
    return found == installed_.end() ? std::nullopt : std::optional(found->second);
}

void QtURLOpener::open(const std::vector<std::string>& urls, const std::string& application,
                       Completion completion) {
    std::optional<std::string> error;
    // A failure does not stop the rest, and a later one replaces its message: when URLs 1 and 3
    // fail, 3 is reported.
    for (const std::string& url : urls) {
        const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
        if (!parsed.isValid() || !QDesktopServices::openUrl(parsed)) {
            error = "Nothing opened " + url + " (expected " + application + ")";
        }
    }
    completion(std::move(error));
}

} // namespace kestrova::ui
