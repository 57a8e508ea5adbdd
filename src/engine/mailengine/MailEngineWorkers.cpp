#include "engine/mailengine/MailEngine.hpp"

namespace kestrova {

namespace {

/// Ends a Command whose road has no worker yet without a trace, so that its ticket never holds
/// the key gate.
void endQuietly(const std::weak_ptr<MailEngine>& engine, const MailEngine::CommandRun& run) {
    MailEngine::finishOnMain(engine, run, [](MailEngine&) { return CommandCompletion::quiet(); });
}

} // namespace

MailEngine::Workers MailEngine::standInWorkers() {
    Workers workers;
    workers.mail = endQuietly;
    workers.picker = endQuietly;
    workers.palettePick = endQuietly;
    workers.messageLink = endQuietly;
    workers.snippet = endQuietly;
    workers.unsubscribeBlock = endQuietly;
    workers.selectModeStep = endQuietly;
    workers.presentPalette = [](MailEngine&, CommandContext, std::int32_t) {};
    workers.presentSnippetPicker = [](MailEngine&, std::int32_t) {};
    workers.scheduleSelfCheck = [](MailEngine&, const platform::RunningApplication&, double, int) {};
    workers.syncSelectMode = [](MailEngine&) {};
    workers.refreshRing = [](MailEngine&) {};
    return workers;
}

} // namespace kestrova
