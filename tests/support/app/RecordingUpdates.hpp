/*
 * Plays the update controller from plain fields and a counter, with no journal. The two saved
 * preferences share one switch, `refusesWrites`, which makes their setters keep the old value and
 * answer false.
 */
#pragma once

#include "app/updates/UpdateController.hpp"

namespace kestrova::fixtures {

class RecordingUpdates final : public UpdateController {
public:
    explicit RecordingUpdates(Setup handed = {}) : setup(std::move(handed)) {}

    bool automaticallyDownloadsUpdates() const override { return downloadsAutomatically; }
    /// Saved unless `refusesWrites`.
    bool setAutomaticallyDownloadsUpdates(bool value) override {
        if (!refusesWrites) {
            downloadsAutomatically = value;
        }
        return !refusesWrites;
    }
    bool canCheckForUpdates() const override { return canCheck; }
    // Counts the request even while `canCheck` is false, so a test can catch a caller that did not
    // ask first.
    void checkForUpdates() override { ++checks; }
    bool checksForUpdates() const override { return checksAtAll; }
    bool receivesBetaUpdates() const override { return beta; }
    bool setReceivesBetaUpdates(bool value) override {
        // With `beta` false and writes refused, passing true leaves it false and returns false.
        if (!refusesWrites) {
            beta = value;
        }
        return !refusesWrites;
    }

    Setup setup;
    bool downloadsAutomatically = false;
    bool canCheck = true;
    /// False: an updater that never checks, as where no update framework exists.
    bool checksAtAll = true;
    int checks = 0;
    bool beta = false;
    bool refusesWrites = false;
};

} // namespace kestrova::fixtures
