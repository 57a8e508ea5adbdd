#pragma once

#include "core/commands/CommandContext.hpp"
#include "core/support/Duration.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrova {

class MailEngine;
struct CommandRun;

namespace platform {
struct RunningApplication;
}

/// The workers `MailEngine::run` hands Commands to, one per route, and the engine's other outside
/// work.
///
/// To plug a worker in, define it with the topic it serves and name it in
/// `MailEngine::defaultWorkers` in MailEngineWorkers.cpp; tests may
/// replace any entry through `MailEngine::workers()`. `run` has already put the work on the queue
/// named at each route, so a worker does its job where it is called. The contract: every route ends
/// in exactly one `complete(ticket, result)` on the main thread (post it with
/// `MailEngine::finishOnMain`), or in nothing at all once the ticket is cancelled or the engine is
/// gone. A worker off the main queue never locks the engine: what it needs is in the `CommandRun`.
struct Workers {
    using Worker = std::function<void(const std::weak_ptr<MailEngine>& engine, const CommandRun& run)>;

    /// Actions queue: every Command of the mail route.
    Worker mail;
    /// Main queue, on its next turn: opens the mailbox or snooze picker.
    Worker picker;
    /// Main thread, at once: a mailbox chosen in the Command Palette.
    Worker palettePick;
    /// Main queue, on its next turn: Copy Message Link.
    Worker messageLink;
    /// Actions queue: inserts a chosen snippet.
    Worker snippet;
    /// Actions queue: Unsubscribe & Block.
    Worker unsubscribeBlock;
    /// Actions queue: one step of Select Mode.
    Worker selectModeStep;

    /// Main thread: opens the Command Palette for `context`.
    std::function<void(MailEngine& engine, CommandContext context, std::int32_t pid)> presentPalette;
    /// Main thread: opens the snippet picker.
    std::function<void(MailEngine& engine, std::int32_t pid)> presentSnippetPicker;
    /// Main thread: schedules a self-check of `mail` after `delay`.
    std::function<void(MailEngine& engine, const platform::RunningApplication& mail, Duration delay,
                       int attempt)>
        scheduleSelfCheck;
    /// Main thread: brings Select Mode's watch and ring in step with the key gate.
    std::function<void(MailEngine& engine)> syncSelectMode;
    /// Main thread: reads the Select Mode ring's frame again.
    std::function<void(MailEngine& engine)> refreshRing;
};

} // namespace kestrova
