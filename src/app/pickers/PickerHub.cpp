/*
 * Owns the four pickers and forwards each request to the one it concerns, chosen by the type held
 * in the request's variant. Opening the palette or the snippet picker first calls its setup
 * provider, so each opening works from current settings. A snippet pick passes through a wrapper
 * that notes its id before the caller's completion runs.
 */
#include "app/pickers/PickerHub.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace kestrova {

// The hub must be owned by a `shared_ptr`, because `rememberingSnippet` calls `weak_from_this`.
// The constructor is public for `make_shared`, but the private `Passkey` keeps outside code from
// naming the argument it needs.
std::shared_ptr<PickerHub> PickerHub::make(Environment environment) {
    return std::make_shared<PickerHub>(Passkey{}, std::move(environment));
}

// Both providers start out callable, so a picker can be presented before the setters have run.
PickerHub::PickerHub(Passkey, Environment environment)
    : mailbox_(std::move(environment.mailbox)), snooze_(std::move(environment.snooze)),
      palette_(std::move(environment.palette)), snippets_(std::move(environment.snippets)), snippetSetup_([] {
          return SnippetSetup{{}, {}, EffectiveKeymap::gmail(), std::nullopt};
      }),
      paletteSetup_([] {
          return PaletteSetup{EffectiveKeymap::gmail(), std::nullopt};
      }) {}

PickerKeyRules PickerHub::keyRules(const PickerKind& kind) {
    return std::visit(
        [](const auto& asked) {
            using Kind = std::decay_t<decltype(asked)>;
            if constexpr (std::is_same_v<Kind, PickerKind::Mailbox>) {
                return MailboxPicker::keyRules;
            } else if constexpr (std::is_same_v<Kind, PickerKind::Snooze>) {
                return SnoozePicker::keyRules;
            } else if constexpr (std::is_same_v<Kind, PickerKind::Palette>) {
                return PalettePicker::keyRules;
            } else {
                // The last branch takes whatever kind the earlier ones did not name, so a new kind
                // would be treated as the snippet picker until it gets its own branch. The same
                // holds in `present`.
                return SnippetPickerController::keyRules;
            }
        },
        kind.value);
}

bool PickerHub::isPresented() const {
    return mailbox_.isOpen() || snooze_.isOpen() || palette_.isOpen() || snippets_.isOpen();
}

void PickerHub::present(const PickerKind& kind, std::int32_t mailPid,
                        std::optional<platform::AXRect> mailWindowFrame, Completion completion) {
    // Just one branch runs per call, so `completion` is moved once although several branches name
    // it.
    std::visit(
        [&](const auto& asked) {
            using Kind = std::decay_t<decltype(asked)>;
            if constexpr (std::is_same_v<Kind, PickerKind::Mailbox>) {
                mailbox_.present(asked.mode, mailPid, mailWindowFrame, std::move(completion));
            } else if constexpr (std::is_same_v<Kind, PickerKind::Snooze>) {
                snooze_.present(mailPid, mailWindowFrame, std::move(completion));
            } else if constexpr (std::is_same_v<Kind, PickerKind::Palette>) {
                palette_.present(paletteSetup_(), mailPid, mailWindowFrame, std::move(completion));
            } else {
                snippets_.present(snippetSetup_(), mailPid, mailWindowFrame,
                                  rememberingSnippet(std::move(completion)));
            }
        },
        kind.value);
}

// The hub is captured weakly because the snippet picker, which the hub owns, receives this
// callback; a strong pointer held there would keep the hub alive through itself. If the hub is
// gone, the id is not noted but the completion still runs.
PickerPresenting::Completion PickerHub::rememberingSnippet(Completion completion) {
    return [hub = weak_from_this(), completion = std::move(completion)](std::optional<Pick> pick) {
        // `chosen` points into `pick`, so it must be read before `pick` is moved into the
        // completion. It is null when the picker closed with nothing or the pick is of another
        // type, and the previous id then stays.
        const auto* chosen = pick ? pick->as<Pick::ChosenSnippet>() : nullptr;
        if (const std::shared_ptr<PickerHub> alive = hub.lock(); alive && chosen) {
            // Stored before the engine hears of the pick, so its insertion finds it.
            alive->lastPickedSnippet_ = chosen->snippet.id;
        }
        completion(std::move(pick));
    };
}

void PickerHub::offer(const PickerContent& content) {
    std::visit(
        [&](const auto& offered) {
            using Content = std::decay_t<decltype(offered)>;
            if constexpr (std::is_same_v<Content, PickerContent::Mailboxes>) {
                mailbox_.offer(offered.entries);
            } else if constexpr (std::is_same_v<Content, PickerContent::Palette>) {
                palette_.offer(offered.goTo, offered.file);
            } else if constexpr (std::is_same_v<Content, PickerContent::Snooze>) {
                snooze_.offer();
            }
            // The snippet picker shows its content at once and never waits for Mail.
        },
        content.value);
}

// Every picker is told, open or not; one whose panel was never made has no session to end.
void PickerHub::dismiss() {
    mailbox_.dismiss();
    snooze_.dismiss();
    palette_.dismiss();
    snippets_.dismiss();
}

void PickerHub::typeKey(std::uint16_t keyCode, const KeyInput& input) {
    // The input carries a single character, which serves both as the typed text and as the text
    // without modifiers that chord matching reads.
    const KeyEvent event{.keyCode = keyCode,
                         .characters = input.character,
                         .charactersIgnoringModifiers = input.character,
                         .flags = KeyEventFlags(input.modifiers.rawValue()),
                         .isRepeat = input.isRepeat};
    // The first open picker in this order takes the key, and the others do not see it.
    if (mailbox_.isOpen()) {
        mailbox_.typeKey(event);
    } else if (snooze_.isOpen()) {
        snooze_.typeKey(event);
    } else if (palette_.isOpen()) {
        palette_.typeKey(event);
    } else if (snippets_.isOpen()) {
        snippets_.typeKey(event);
    }
}

// Takes effect at the next opening; an open palette keeps the setup it was given. The function
// must not be empty, since `present` calls it without a check. The snippet provider follows the
// same rules.
void PickerHub::setPaletteSetup(std::function<PaletteSetup()> setup) {
    paletteSetup_ = std::move(setup);
}

void PickerHub::setSnippetSetup(std::function<SnippetSetup()> setup) {
    snippetSetup_ = std::move(setup);
}

void PickerHub::setPaletteOpenSettings(std::function<void()> open) {
    palette_.onOpenSettings = std::move(open);
}

void PickerHub::setSnippetsOpenSettings(std::function<void()> open) {
    snippets_.onOpenSettings = std::move(open);
}

// Empty until a snippet is first picked, and held in memory for the life of the hub.
std::optional<std::string> PickerHub::lastPickedSnippet() const {
    return lastPickedSnippet_;
}

} // namespace kestrova
