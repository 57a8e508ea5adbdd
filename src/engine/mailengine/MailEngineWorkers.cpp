/*
 * Fills the table of workers through which the engine starts its work. Workers for Commands take a
 * weak engine and a CommandRun, because they may run after a wait on a queue; the others take the
 * engine by reference and are called by code that already holds it. Keeping these calls in a table
 * lets a different function stand in for any one of them.
 */
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/PickerSessions.hpp"
#include "engine/mailengine/SelectModeRing.hpp"
#include "engine/mailengine/SelfCheckScheduler.hpp"

namespace kestrova {

namespace {

/// Ends a Command whose route has no worker yet without a trace, so that its ticket never holds
/// the key gate.
void endQuietly(const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
    MailEngine::finishOnMain(engine, run, [](MailEngine&) { return CommandCompletion::quiet(); });
}

} // namespace

Workers MailEngine::defaultWorkers() {
    Workers workers;
    workers.mail = carryOut;
    workers.picker = [](const std::weak_ptr<MailEngine>& weak, const CommandRun& run) {
        // An engine that has gone by the time the queue gets here means no picker is shown and
        // nothing is completed.
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->pickerSessions().presentPicker(run.command, run.context, run.key, run.pid, run.ticket);
        }
    };
    workers.palettePick = [](const std::weak_ptr<MailEngine>& weak, const CommandRun& run) {
        // The pick is optional in a CommandRun, so it is tested before it is dereferenced below.
        if (const std::shared_ptr<MailEngine> engine = weak.lock(); engine && run.palettePick) {
            engine->pickerSessions().carryOutPalettePick(*run.palettePick, run.command, run.context, run.key,
                                                         run.pid, run.ticket);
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
    // Delay and attempt are passed on unchanged; recheckTurnedOff(), for one, asks for no delay
    // and attempt 1.
    workers.scheduleSelfCheck = [](MailEngine& engine, const platform::RunningApplication& mail,
                                   Duration delay,
                                   int attempt) { engine.selfCheck().schedule(mail, delay, attempt); };
    workers.syncSelectMode = [](MailEngine& engine) { engine.selectModeRing().sync(); };
    workers.refreshRing = [](MailEngine& engine) { engine.selectModeRing().refresh(); };
    return workers;
}

} // namespace kestrova
