#pragma once

// The engine's pickers: the session of a mailbox or snooze picker Command from showing its picker
// through loading its content to acting on the pick under a watchdog, and the Command Palette and
// snippet picker, which hold no ticket until a pick makes one. Every late answer is matched
// against the session it was for. Main thread only.

#include "engine/mail/SnoozeDialog.hpp"
#include "engine/mailengine/PaletteSession.hpp"
#include "engine/mailengine/PickerSession.hpp"
#include "engine/mailengine/SnippetSession.hpp"
#include "engine/pickers/PickerPresenting.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class KeyGate;
class ListWatch;
class MailActions;
class MailFocus;
struct CommandCompletion;
struct ListWatchPlan;
struct PalettePick;
struct PickResult;
struct PickerLoad;
struct PickerServices;
struct SnippetPick;

namespace platform {
class MainQueue;
class SerialQueue;
} // namespace platform

class PickerSessions {
public:
    struct Context {
        platform::Accessibility& ax;
        platform::Clock& clock;
        KeyGate& gate;
        std::shared_ptr<PickerPresenting> pickers;
        std::shared_ptr<MailFocus> focus;
        std::shared_ptr<platform::MainQueue> mainQueue;
        std::shared_ptr<platform::SerialQueue> pickQueue;
        std::shared_ptr<platform::SerialQueue> actionQueue;
        /// Work that comes back to the main queue runs only while its owner lives.
        std::weak_ptr<const void> owner;
        /// Mail's calibrated strings, for the picks queue.
        SnoozeDialog::StringsOf mailStrings;
        /// The frame of the front window of `pid` in screen coordinates, origin at the bottom left.
        std::function<std::optional<platform::AXRect>(std::int32_t pid)> windowFrame;
        /// The list follow-up of a pick's Command, or nothing when the list is not to be read.
        std::function<std::optional<ListWatchPlan>(Command command, CommandContext context)> listWatchPlan;
        std::function<std::shared_ptr<MailActions>()> actions;
        std::function<std::shared_ptr<ListWatch>()> listWatch;
        /// Whether a palette or snippet picker asked for in `epoch` still counts: no reset came in
        /// between and Kestrova is on.
        std::function<bool(std::int64_t epoch)> isCurrent;
        /// Begins and runs a Command picked in the palette or the snippet picker.
        std::function<void(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                           std::optional<PalettePick> palettePick, std::optional<SnippetPick> snippetPick)>
            begin;
        std::function<void(const CommandTicket& ticket, const CommandCompletion& completion)> complete;
    };

    explicit PickerSessions(Context context);
    ~PickerSessions();

    static PickerKind pickerKind(Command command);

    const std::optional<PickerSession>& pickerSession() const { return pickerSession_; }
    void setPickerSession(std::optional<PickerSession> session) { pickerSession_ = std::move(session); }
    bool isActing() const { return pickerSession_ && pickerSession_->phase == PickerSession::Phase::acting; }
    /// Starts the session of a picker Command: shows its picker, then loads its content. Called
    /// on the main queue's turn after `run`.
    void presentPicker(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                       const CommandTicket& ticket);
    /// Starts the session of a mailbox chosen in the palette and acts on it at once, with no picker.
    void carryOutPalettePick(const PalettePick& palettePick, Command command, CommandContext context,
                             const std::string& key, std::int32_t pid, const CommandTicket& ticket);
    /// The picker's answer, on the main thread: acts on a pick that matches, or ends the session.
    void picked(const std::optional<Pick>& pick, const CommandTicket& ticket);
    /// Ends the session and completes its ticket: with the outcome of `result`, or quietly.
    void endPicker(const PickerSession& session, const std::optional<PickResult>& result);
    /// Closes every picker and ends the picker session quietly.
    void dismiss();
    /// Ends quietly a session acting in the process `pid`, which is gone.
    void processTerminated(std::int32_t pid);

    const std::optional<PaletteSession>& paletteSession() const { return paletteSession_; }
    /// Opens the palette on the main queue's next turn, unless something else holds the keyboard
    /// by then; `key` is the palette chord's label, `epoch` the engine's reset epoch.
    void presentPalette(CommandContext context, std::int32_t pid, const std::string& key, std::int64_t epoch);
    void palettePicked(const std::optional<Pick>& pick, std::int64_t id);
    /// Opens the snippet picker on the main queue's next turn, with the same conditions.
    void presentSnippetPicker(std::int32_t pid, const std::string& key, std::int64_t epoch);
    void snippetPicked(const std::optional<Pick>& pick, std::int64_t id);

    /// What the sessions reach Mail through besides the ports; before the engine starts.
    void setServices(PickerServices services);
    const std::shared_ptr<const PickerServices>& services() const { return services_; }

private:
    /// A completion for the presenter that brings the pick to the main thread, then to `deliver`.
    PickerPresenting::Completion onMainThread(std::function<void(std::optional<Pick> pick)> deliver);
    /// Stores a new session in phase `loading`.
    const PickerSession& startPickerSession(Command command, CommandContext context, const std::string& key,
                                            std::int32_t pid, const CommandTicket& ticket,
                                            std::optional<platform::AXRect> frame);
    bool holdsPickerSession(const CommandTicket& ticket,
                            std::initializer_list<PickerSession::Phase> phases) const;
    /// The work that snapshots the message list before a pick, for the session's follow-up;
    /// nothing to do without one. Runs on the picks queue.
    std::function<void()> listSnapshot(const PickerSession& session);
    /// Reads the picker's content on the picks queue and hands it to `loaded`.
    void loadPicker(const PickerSession& session);
    /// The content read for the picker, on the main thread; nothing when the ticket was cancelled.
    void loaded(const std::optional<PickerLoad>& load, const CommandTicket& ticket);
    /// Carries the pick out on the picks queue under its deadlines and starts the watchdog.
    void actOnPick(const PickerSession& session, const Pick& pick);
    void openPalette(CommandContext context, std::int32_t pid, const std::string& key, std::int64_t epoch);
    void openSnippetPicker(std::int32_t pid, const std::string& key, std::int64_t epoch);
    /// Whether a palette or snippet picker asked for in `epoch` may open now: nothing else holds
    /// the keyboard or a ticket, and no reset came in between.
    bool mayOpenPicker(std::int64_t epoch) const;

    Context context_;
    std::optional<PickerSession> pickerSession_;
    std::optional<PaletteSession> paletteSession_;
    std::int64_t paletteCount_ = 0;
    std::optional<SnippetSession> snippetSession_;
    std::int64_t snippetCount_ = 0;
    std::shared_ptr<const PickerServices> services_;
};

} // namespace kestrova
