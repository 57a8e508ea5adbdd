#pragma once

#include "app/updates/UpdateFramework.hpp"

namespace kestrova {

/// The update framework where none exists: an updater that never checks, downloads or installs,
/// whose automatic setting is only remembered.
class IdleUpdateFramework final : public UpdateFramework {
public:
    void startUpdater() override {}
    bool automaticallyDownloadsUpdates() const override { return automatic_; }
    void setAutomaticallyDownloadsUpdates(bool value) override { automatic_ = value; }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}

private:
    bool automatic_ = false;
};

} // namespace kestrova
