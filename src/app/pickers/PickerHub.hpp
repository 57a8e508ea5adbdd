#pragma once

// The one object through which the engine shows pickers: routes each request to the mailbox
// picker, the snooze picker, the Command Palette or the snippet picker, holds the setup providers
// of the palette and the snippet picker, and remembers the snippet picked last. Main thread only.

#include "app/pickers/MailboxPicker.hpp"
#include "app/pickers/PalettePicker.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/pickers/SnippetPickerController.hpp"
#include "app/pickers/SnoozePicker.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class PickerHub final : public Pickers, public std::enable_shared_from_this<PickerHub> {
    struct Passkey {};

public:
    struct Environment {
        MailboxPicker::Environment mailbox;
        SnoozePicker::Environment snooze;
        PalettePicker::Environment palette;
        SnippetPickerController::Environment snippets;
    };

    /// The setups are the default keymap with no layout fallback, and no snippets, until the
    /// providers are replaced.
    static std::shared_ptr<PickerHub> make(Environment environment);
    /// Which keys the picker of `kind` takes besides those every picker takes (`PickerKeys`).
    static PickerKeyRules keyRules(const PickerKind& kind);
    PickerHub(Passkey, Environment environment);

    /// Whether a picker is open, also while it still waits for Mail's content.
    bool isPresented() const override;
    void present(const PickerKind& kind, std::int32_t mailPid,
                 std::optional<platform::AXRect> mailWindowFrame, Completion completion) override;
    /// Reaches its picker whether or not it is open; the picker drops a late one.
    void offer(const PickerContent& content) override;
    /// Closes the mailbox picker, the snooze picker, the palette and the snippet picker, in that
    /// order.
    void dismiss() override;
    /// Reaches the open picker; nothing when none is open.
    void typeKey(std::uint16_t keyCode, const KeyInput& input) override;

    void setPaletteSetup(std::function<PaletteSetup()> setup) override;
    void setSnippetSetup(std::function<SnippetSetup()> setup) override;
    void setPaletteOpenSettings(std::function<void()> open) override;
    void setSnippetsOpenSettings(std::function<void()> open) override;
    std::optional<std::string> lastPickedSnippet() const override;

private:
    /// Notes a picked snippet's id while the hub lives, then passes the pick on.
    Completion rememberingSnippet(Completion completion);

    MailboxPicker mailbox_;
    SnoozePicker snooze_;
    PalettePicker palette_;
    SnippetPickerController snippets_;
    std::function<SnippetSetup()> snippetSetup_;
    std::optional<std::string> lastPickedSnippet_;
    std::function<PaletteSetup()> paletteSetup_;
};

} // namespace kestrova
