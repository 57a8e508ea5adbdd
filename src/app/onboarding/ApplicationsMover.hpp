#pragma once

// Offers once to move the application into an Applications folder, copies it there through a
// staging folder on the same volume, opens the copy as a new process and quits; the old copy goes
// to the trash unless it lies on a mounted volume.

#include "app/ports/Activation.hpp"
#include "app/ports/Alerts.hpp"
#include "app/ports/Application.hpp"
#include "app/ports/ProcessFacts.hpp"
#include "app/ports/RunningApplications.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/files/BundleFiles.hpp"
#include "platform/process/ProcessLauncher.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace kestrova {

class ApplicationsMover {
public:
    inline static const std::string replacingArgument = "--replacing";

    struct Ports {
        Alerts& alerts;
        platform::BundleFiles& files;
        RunningApplications& running;
        Activation& activation;
        Application& application;
        platform::ProcessLauncher& launcher;
        std::shared_ptr<platform::MainQueue> mainQueue;
        /// This process: its id and its bundle as it runs.
        ProcessFacts process;
        std::filesystem::path homeDirectory;
        std::filesystem::path systemApplications = "/Applications";
    };

    explicit ApplicationsMover(Ports ports) : ports_(std::move(ports)) {}

    /// Whether the bundle's true location is one to offer a move from.
    bool shouldOffer() const;
    /// Asks, moves and relaunches. True when this process is about to quit; false when the user
    /// declined, the bundle already is where it would go, or the move failed after its alert.
    /// `willRelaunch` runs just before the new copy opens; `relaunchFailed` later, on the main
    /// thread, when it could not open.
    bool offerAndMove(const std::function<void()>& willRelaunch, std::function<void()> relaunchFailed);

private:
    struct Move;

    bool userAgrees();
    std::filesystem::path destinationFolder();
    bool bringRunningCopyForward(const std::filesystem::path& destination);
    std::error_code copyInto(const Move& move);
    void relaunch(const Move& move, std::function<void()> relaunchFailed);
    void refuse(const std::string& description);

    Ports ports_;
};

} // namespace kestrova
