#pragma once

// The one object through which the engine shows pickers: routes each request to the mailbox
// picker, the snooze picker or the Command Palette, and holds the palette's setup provider. The
// snippet picker has no controller yet: its openings are answered with nothing. Main thread only.

#include "app/pickers/MailboxPicker.hpp"
#include "app/pickers/PalettePicker.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/pickers/SnoozePicker.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

class PickerHub final : public Pickers {
public:
    struct Environment {
        MailboxPicker::Environment mailbox;
        SnoozePicker::Environment snooze;
        PalettePicker::Environment palette;
    };

    /// The palette's setup is the default keymap with no layout fallback until one is set.
    explicit PickerHub(Environment environment);

    /// Whether a picker is open, also while it still waits for Mail's content.
    bool isPresented() const override;
    void present(const PickerKind& kind, std::int32_t mailPid,
                 std::optional<platform::AXRect> mailWindowFrame, Completion completion) override;
    /// Reaches its picker whether or not it is open; the picker drops a late one.
    void offer(const PickerContent& content) override;
    /// Closes the mailbox picker, the snooze picker and the palette, in that order.
    void dismiss() override;

    void setPaletteSetup(std::function<PaletteSetup()> setup) override;
    void setSnippetSetup(std::function<SnippetSetup()> setup) override;
    void setPaletteOpenSettings(std::function<void()> open) override;
    void setSnippetsOpenSettings(std::function<void()> open) override;
    std::optional<std::string> lastPickedSnippet() const override;

private:
    MailboxPicker mailbox_;
    SnoozePicker snooze_;
    PalettePicker palette_;
    std::function<PaletteSetup()> paletteSetup_;
};

} // namespace kestrova
