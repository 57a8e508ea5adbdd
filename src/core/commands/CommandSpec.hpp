#pragma once

// Every Command's behaviour as data: code asks `spec(command)` instead of switching on Commands.

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/commands/MarkPlanner.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "core/mail/MailStrings.hpp"
#include "core/mail/MenuToggle.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

/// The user's settings that decide whether some Commands take their messages out of the list.
struct EffectSettings {
    /// Reply Later also archives.
    bool replyLaterArchives = false;
    /// The filing shortcut being run moves its messages rather than copying them.
    bool quickFileMoves = false;

    bool operator==(const EffectSettings&) const = default;
};

/// How a Command changes the selected messages inside Mail.
struct MailChange {
    /// Whether the acted-on messages leave the message list.
    enum class Removal { stays, leaves, leavesIfReplyLaterArchives, leavesIfQuickFileMoves };
    /// Who selects a neighbour after the messages leave: Mail (and then the after-archive rule
    /// applies) or the Command itself.
    enum class SelectsNext { mail, itself };

    Removal removal = Removal::stays;
    /// Mail's Undo reverses the change.
    bool undoable = false;
    /// The success toast counts the rows acted on.
    bool countsRows = false;
    SelectsNext selectsNext = SelectsNext::mail;

    bool operator==(const MailChange&) const = default;
};

/// Whether messages with this removal leave the list under the settings.
bool leaves(MailChange::Removal removal, const EffectSettings& settings);

/// What a Command does to the selected messages and to Mail.
struct SelectionEffect {
    /// Changes the selected messages inside Mail (archive, delete, flag, mark, move, file …).
    struct ChangesMail {
        MailChange change;
        bool operator==(const ChangesMail&) const = default;
    };
    /// Opens a compose window; `answersSelection` for reply, reply all and forward.
    struct OpensWindow {
        bool answersSelection = false;
        bool operator==(const OpensWindow&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };
    /// Moves the selection through the message list or the conversation.
    struct MovesSelection {
        bool operator==(const MovesSelection&) const = default;
    };
    /// Changes which messages are selected without moving through the list.
    struct ChangesSelection {
        bool operator==(const ChangesSelection&) const = default;
    };
    /// Moves keyboard focus from the list into the reading pane.
    struct FocusesReadingPane {
        bool operator==(const FocusesReadingPane&) const = default;
    };
    /// Changes what the message list shows.
    struct ReshapesList {
        bool operator==(const ReshapesList&) const = default;
    };
    /// Changes mail other than by acting on the selection in place (undo, Unsubscribe & Block).
    struct ChangesMailElsewhere {
        bool operator==(const ChangesMailElsewhere&) const = default;
    };
    /// Acts on the compose window that has focus.
    struct InCompose {
        bool operator==(const InCompose&) const = default;
    };

    std::variant<ChangesMail, OpensWindow, None, MovesSelection, ChangesSelection, FocusesReadingPane,
                 ReshapesList, ChangesMailElsewhere, InCompose>
        value;

    static SelectionEffect changesMail(MailChange change) { return {ChangesMail{change}}; }
    static SelectionEffect opensWindow(bool answersSelection) { return {OpensWindow{answersSelection}}; }
    static SelectionEffect none() { return {None{}}; }
    static SelectionEffect movesSelection() { return {MovesSelection{}}; }
    static SelectionEffect changesSelection() { return {ChangesSelection{}}; }
    static SelectionEffect focusesReadingPane() { return {FocusesReadingPane{}}; }
    static SelectionEffect reshapesList() { return {ReshapesList{}}; }
    static SelectionEffect changesMailElsewhere() { return {ChangesMailElsewhere{}}; }
    static SelectionEffect inCompose() { return {InCompose{}}; }

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    /// The change of a `changesMail` effect; nothing for every other effect.
    std::optional<MailChange> mailChange() const;

    bool operator==(const SelectionEffect&) const = default;
};

/// How a Command moves Mail's keyboard focus.
enum class FocusMove { opensWindow, toSearchField, closesWindow };

/// Which part of the system carries a Command out.
enum class CommandRoute { mail, mailboxPicker, snoozePicker, app, selectMode, snippet, unsubscribeBlock };

/// The one declarative record of a Command.
struct CommandSpec {
    /// The record's fields by name. Every field but `effect` and `failureToast` may be left out;
    /// `requiredMenuItems` left out means `menuItem` followed by `selectionProbe`, absent ones skipped.
    struct Fields {
        SelectionEffect effect{};
        std::optional<FocusMove> focusMove{};
        bool isKeyOptional = false;
        std::optional<MailMenuItemSpec> menuItem{};
        std::optional<std::string> successToast{};
        std::string failureToast{};
        std::optional<ChordAction> chordAction{};
        CommandRoute route = CommandRoute::mail;
        std::optional<MailString> goToMailbox{};
        std::optional<MailMenuItemSpec> selectionProbe{};
        std::optional<std::vector<MailMenuItemSpec>> requiredMenuItems{};
        std::vector<MailString> mailStrings{};
        std::optional<MarkTitles> markTitles{};
        std::optional<std::vector<MailString>> titleStates{};
        std::vector<MenuToggleTitle> toggleTitles{};
        std::optional<bool> mixingRowIsUnread{};
        std::optional<std::string> secondPressNotReadyToast{};
        std::optional<std::string> alreadyDoneToast{};
        bool inMessageWindow = false;
    };

    explicit CommandSpec(Fields fields);

    /// What the Command does to the selection and to Mail.
    SelectionEffect effect;
    /// How it moves Mail's keyboard focus; after such a Command the key gate waits for Mail to settle.
    std::optional<FocusMove> focusMove;
    /// The Command may be left without any key binding.
    bool isKeyOptional;
    /// The Mail menu item the Command presses.
    std::optional<MailMenuItemSpec> menuItem;
    /// The toast after a plain success; absent: a plain success shows none.
    std::optional<std::string> successToast;
    /// The failure toast when the failure carries no text of its own.
    std::string failureToast;
    /// The ⌘-chord action bound to this Command.
    std::optional<ChordAction> chordAction;
    CommandRoute route;
    /// The Mail string naming the sidebar mailbox a go-to Command selects.
    std::optional<MailString> goToMailbox;
    /// A Mail menu item enabled only while messages are selected; checked before acting.
    std::optional<MailMenuItemSpec> selectionProbe;
    /// The Mail menu items Mail must offer for the Command to be available.
    std::vector<MailMenuItemSpec> requiredMenuItems;
    /// Mail strings the Command needs; non-empty means Mail's language must be known.
    std::vector<MailString> mailStrings;
    /// Own and counterpart titles of a mark read / mark unread item.
    std::optional<MarkTitles> markTitles;
    /// The titles the Command's menu item may show.
    std::optional<std::vector<MailString>> titleStates;
    /// The states of a toggling menu item with the success toast of each.
    std::vector<MenuToggleTitle> toggleTitles;
    /// For mark read / unread: the unread state of a selected row that makes the selection mixed
    /// when Mail's item shows the counterpart title.
    std::optional<bool> mixingRowIsUnread;
    /// Mail applied the counterpart to a mixed selection and the key must be pressed again.
    std::optional<std::string> secondPressNotReadyToast;
    /// Every selected message already has the requested state.
    std::optional<std::string> alreadyDoneToast;
    /// The Command may run while focus is in a message window.
    bool inMessageWindow;

    /// The effect opens a compose window that answers the selected message.
    bool answersSelection() const;
    /// The effect changes mail and its messages leave the list under the settings.
    bool takesSelectionOutOfList(const EffectSettings& settings) const;
    /// As `takesSelectionOutOfList`, and Mail (not the Command) selects the next row, so the
    /// after-archive repair applies.
    bool appliesAfterArchive(const EffectSettings& settings) const;

    /// The record of one Command, with the values of the Command table.
    static CommandSpec make(Command command);

    bool operator==(const CommandSpec&) const = default;
};

/// The Command's record. The table is built on first use (safe from several threads at once) and
/// never changes afterwards.
const CommandSpec& spec(Command command);

/// Key auto-repeat may repeat only Commands that move the selection.
bool repeats(Command command);
bool movesFocus(Command command);
bool showsToast(Command command);
bool opensMailboxPicker(Command command);
bool opensSnoozePicker(Command command);
bool needsMailLanguage(Command command);

/// In a message window only Commands marked for it run; every other context allows every Command.
bool allows(CommandContext context, Command command);

} // namespace kestrova
