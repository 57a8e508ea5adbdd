// Qt's start as the program makes it, under the platform start guard, and nothing else: it ends
// with status 0 once Qt is up. The limit is the test's, so that a hung start ends soon.
//
//   kestrova_platform_start_peer <limit in milliseconds> [Qt's arguments...]

#include "core/support/Duration.hpp"
#include "ui/desktop/PlatformStartGuard.hpp"

#include <QGuiApplication>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const kestrova::Duration limit = kestrova::Duration::milliseconds(std::stod(argv[1]));
    std::optional<QGuiApplication> application;
    kestrova::ui::PlatformStartGuard::startQt(limit, [&] { application.emplace(argc, argv); });
    return 0;
}
