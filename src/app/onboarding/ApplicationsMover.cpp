/*
 * Carries one move from question to relaunch: offerAndMove settles the paths, gives way to a copy
 * already running at the destination, checks what lies there, has copyInto put the bundle in place
 * and then asks for the launch. The disk is untouched until copyInto. The launch result arrives
 * later through a completion that finishes on the main queue, so a return of true means that
 * quitting is under way or that the launch was requested, not that the new copy opened.
 */
#include "app/onboarding/ApplicationsMover.hpp"

#include "app/ports/BundleInfo.hpp"
#include "core/onboarding/MoveToApplications.hpp"
#include "platform/files/Translocation.hpp"

#include <optional>
#include <string>

namespace kestrova {

namespace fs = std::filesystem;

/// Where the bundle runs, where it truly lies, and where it goes.
struct ApplicationsMover::Move {
    // The source that copyInto reads.
    fs::path running;
    // Gives the destination its file name, and is what goes to the trash once the new copy has
    // opened.
    fs::path trueLocation;
    fs::path destination;
    // Set from the check of the destination in offerAndMove; copyInto uses it to choose between
    // replacing and plain moving.
    bool replaces = false;
};

namespace {

const Alerts::Warning offer{
    "Move Kestrova to the Applications folder?",
    "Kestrova works best from Applications: updates install there, and it can start at login.",
    "Move to Applications", "Not Now"};
const Alerts::Warning replaceOffer{
    "Replace the Kestrova in Applications?",
    "Applications already has a copy of Kestrova. It will be replaced with this one.", "Replace"};
constexpr const char* couldNotMove = "Kestrova couldn't move itself";
constexpr const char* couldNotOpen = "Kestrova couldn't open from Applications";

/// A different program that happens to have the bundle's name is never replaced.
constexpr const char* foreignItem = "Applications holds another item with this name";

} // namespace

bool ApplicationsMover::shouldOffer() const {
    // macOS can run a quarantined bundle from a randomised read-only path, so the decision rests
    // on where the bundle really lies, not on the path it runs from.
    const fs::path trueLocation = platform::Translocation::originalLocation(ports_.process.bundle.path);
    return MoveToApplications::shouldOffer(trueLocation.string(), ports_.homeDirectory.string());
}

bool ApplicationsMover::offerAndMove(const std::function<void()>& willRelaunch,
                                     std::function<void()> relaunchFailed) {
    if (!userAgrees()) {
        return false;
    }
    platform::BundleFiles& files = ports_.files;
    Move move;
    move.running = ports_.process.bundle.path;
    move.trueLocation = platform::Translocation::originalLocation(move.running);
    move.destination = destinationFolder() / move.trueLocation.filename();
    // Without this stop a bundle already in place would be copied over itself, and the relaunch
    // would then trash that same location.
    if (files.resolved(move.destination) == files.resolved(move.trueLocation)) {
        return false;
    }
    // Comes before the check for an existing item, so a copy that is running at the destination is
    // brought forward rather than replaced. Neither callback runs on this path.
    if (bringRunningCopyForward(move.destination)) {
        return true;
    }
    move.replaces = files.exists(move.destination);
    if (move.replaces) {
        const std::optional<std::string> info =
            files.readSmallFile(move.destination / BundleInfo::fileName, BundleInfo::maxSize);
        const std::optional<BundleFacts> existing =
            info ? BundleInfo::read(*info, move.destination.string()) : std::nullopt;
        // Info that is missing or cannot be read counts as foreign, just like a different
        // identifier; only a matching bundle gets as far as the replace question.
        if (!existing || existing->identifier != ports_.process.bundle.identifier) {
            refuse(foreignItem);
            return false;
        }
        if (!ports_.alerts.runWarning(replaceOffer)) {
            return false;
        }
    }
    if (const std::error_code failure = copyInto(move)) {
        refuse(failure.message());
        return false;
    }
    // Called only once the copy is in place, so a refusal or a failed copy leaves whatever the
    // caller would stop still running.
    willRelaunch();
    relaunch(move, std::move(relaunchFailed));
    return true;
}

bool ApplicationsMover::userAgrees() {
    ports_.activation.activateSelf();
    return ports_.alerts.runWarning(offer);
}

fs::path ApplicationsMover::destinationFolder() {
    if (ports_.files.isWritableFolder(ports_.systemApplications)) {
        return ports_.systemApplications;
    }
    // This folder may not exist yet; copyInto makes it before staging.
    return ports_.homeDirectory / "Applications";
}

bool ApplicationsMover::bringRunningCopyForward(const fs::path& destination) {
    const fs::path resolvedDestination = ports_.files.resolved(destination);
    for (const platform::RunningApplication& application :
         ports_.running.running(ports_.process.bundle.identifier.value_or(""))) {
        // Passes over this process itself, entries without a location, and copies that run from
        // somewhere else, such as a second one in Downloads.
        if (application.pid == ports_.process.pid || application.bundleLocation.empty() ||
            ports_.files.resolved(application.bundleLocation) != resolvedDestination) {
            continue;
        }
        (void)ports_.activation.activate(application.pid);
        ports_.application.terminate();
        return true;
    }
    return false;
}

std::error_code ApplicationsMover::copyInto(const Move& move) {
    platform::BundleFiles& files = ports_.files;
    const fs::path folder = move.destination.parent_path();
    if (const std::error_code failure = files.makeFolders(folder)) {
        return failure;
    }
    std::error_code failure;
    const std::optional<fs::path> staging = files.makeStagingFolder(folder, failure);
    if (!staging) {
        return failure;
    }
    // The destination stays as it was until the whole tree has been copied here, so a copy that
    // breaks off halfway leaves only the staging folder to remove.
    const fs::path staged = *staging / move.destination.filename();
    failure = files.copyTree(move.running, staged);
    if (!failure) {
        // Done before the bundle reaches its place, because macOS may run a bundle that is still
        // quarantined from a translocated path again.
        files.removeQuarantine(staged);
        failure = move.replaces ? files.replaceItem(move.destination, staged)
                                : files.moveItem(staged, move.destination);
    }
    // Whatever happened, no staging folder stays behind; after a replacement it holds the old copy.
    files.removeTree(*staging);
    return failure;
}

void ApplicationsMover::relaunch(const Move& move, std::function<void()> relaunchFailed) {
    // The new process starts while this one still runs and is told its pid, as in "--replacing
    // 4711".
    const std::vector<std::string> arguments{replacingArgument, std::to_string(ports_.process.pid)};
    // The completion outlives this mover: it holds the long-lived ports it needs, not the mover.
    ports_.launcher.openNewInstance(
        move.destination.string(), arguments,
        [alerts = &ports_.alerts, files = &ports_.files, application = &ports_.application,
         queue = ports_.mainQueue, trueLocation = move.trueLocation,
         relaunchFailed = std::move(relaunchFailed)](const std::optional<std::string>& error) {
            // The outcome shows an alert or quits, so it is handled on the main queue. The inner
            // lambda copies the captures and the error, which keeps them alive after the
            // completion has returned.
            queue->async([=] {
                if (error) {
                    alerts->runNotice(
                        {couldNotOpen, "Kestrova was copied to Applications. Setup goes on from "
                                       "here; next time, open Kestrova from Applications. (" +
                                           *error + ")"});
                    relaunchFailed();
                    return;
                }
                // Reached only when the new copy opened, so a failed launch leaves the original
                // where it was. A bundle run from /Volumes/Kestrova/Kestrova.app is left alone.
                if (!trueLocation.string().starts_with("/Volumes/")) {
                    (void)files->moveToTrash(trueLocation);
                }
                application->terminate();
            });
        });
}

void ApplicationsMover::refuse(const std::string& description) {
    ports_.alerts.runNotice(
        {couldNotMove, "Drag Kestrova into the Applications folder yourself. Setup goes on from here. (" +
                           description + ")"});
}

} // namespace kestrova
