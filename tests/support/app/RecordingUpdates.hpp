#pragma once

#include "app/updates/UpdateController.hpp"

namespace kestrova::fixtures {

class RecordingUpdates final : public UpdateController {
public:
    explicit RecordingUpdates(Setup handed = {}) : setup(std::move(handed)) {}

    bool automaticallyDownloadsUpdates() const override { return downloadsAutomatically; }
    void setAutomaticallyDownloadsUpdates(bool value) override { downloadsAutomatically = value; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    bool receivesBetaUpdates() const override { return beta; }
    void setReceivesBetaUpdates(bool value) override { beta = value; }

    Setup setup;
    bool downloadsAutomatically = false;
    bool canCheck = true;
    int checks = 0;
    bool beta = false;
};

} // namespace kestrova::fixtures
