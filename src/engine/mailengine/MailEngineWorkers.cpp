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
    workers.mail = carryOut;
    workers.picker = [](const std::weak_ptr<MailEngine>& weak, const CommandRun& run) {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->presentPicker(run.command, run.context, run.key, run.pid, run.ticket);
        }
    };
    workers.palettePick = [](const std::weak_ptr<MailEngine>& weak, const CommandRun& run) {
        if (const std::shared_ptr<MailEngine> engine = weak.lock(); engine && run.palettePick) {
            engine->carryOutPalettePick(*run.palettePick, run.command, run.context, run.key, run.pid,
                                        run.ticket);
        }
    };
    workers.messageLink = &MailEngine::copyMessageLink;
    workers.snippet = carryOutSnippet;
    workers.unsubscribeBlock = endQuietly;
    workers.selectModeStep = endQuietly;
    workers.presentPalette = [](MailEngine& engine, CommandContext context, std::int32_t pid) {
        engine.presentPalette(context, pid);
    };
    workers.presentSnippetPicker = [](MailEngine& engine, std::int32_t pid) {
        engine.presentSnippetPicker(pid);
    };
    workers.scheduleSelfCheck = [](MailEngine& engine, const platform::RunningApplication& mail, double delay,
                                   int attempt) { engine.scheduleSelfCheck(mail, delay, attempt); };
    workers.syncSelectMode = [](MailEngine& engine) { engine.syncSelectMode(); };
    workers.refreshRing = [](MailEngine& engine) { engine.refreshRing(); };
    return workers;
}

} // namespace kestrova
