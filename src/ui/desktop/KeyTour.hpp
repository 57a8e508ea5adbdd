#pragma once

// A scripted tour for a machine without a display: keys typed one after the other, as a person
// types them, into whichever window has the keyboard (the simulated Mail's, a compose window it
// opened, or a picker open over it), each reported with the Command it ran and the line the Command
// Log holds for it.

#include "ui/desktop/DesktopProgram.hpp"

#include <QDeadlineTimer>
#include <QTimer>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova::ui {

/// One key of a tour, as the user writes it and as Qt names it.
struct TourKey {
    std::string label;
    int qtKey = 0;
    Qt::KeyboardModifiers modifiers{};
    /// What the key types into a text field; nothing for a key that types nothing.
    std::string text{};
    bool operator==(const TourKey&) const = default;
};

namespace TourKeys {

/// The tour `script/run` plays without a display.
inline constexpr std::string_view defaultTour = "j j e g i u ⌘z";

/// A word of the keys that names no key, and why.
struct Refusal {
    std::string word;
    std::string reason;
    bool operator==(const Refusal&) const = default;
};

/// The keys of `text`, words apart by spaces. A word is a single character; a named key ("esc",
/// "return", "space", "tab", "up", "down", "left", "right", "delete", in any case); either of
/// them after "⌘" or "cmd+", which hold Command, and "⇧" or "shift+" besides, which hold Shift
/// ("⇧⌘k"); or lowercase letters, digits and punctuation typed one by one ("tomorrow", "9am").
/// Characters that take Shift on a US keyboard hold it, but a letter after ⌘ names its key as
/// shortcuts write it: "⌘K" holds no Shift.
/// Anything else is refused before a key is typed: another modifier ("ctrl+k"), capitals in a
/// longer word ("ESC" is Escape, "Tab" is Tab, but "ABC" is no key), a character beyond ASCII, an
/// empty text.
std::variant<std::vector<TourKey>, Refusal> parse(std::string_view text);

} // namespace TourKeys

class KeyTour {
public:
    /// Plays `keys` into `program` once the engine has started and checked Mail, writing one line
    /// per key to `out`, then calls `done` with the exit status (0; 1 when the engine never
    /// started).
    KeyTour(DesktopProgram& program, std::vector<TourKey> keys, std::ostream& out,
            std::function<void(int)> done);
    ~KeyTour();

    /// Starts the tour on the event loop.
    void start();

    /// On Qt's offscreen platform, keeps its warnings about what it cannot do ("This plugin does
    /// not support raise()") out of the tour's output; other messages pass. Call before the first
    /// window shows.
    static void quietOffscreenWarnings();

    struct Outcomes;

private:
    void poll();
    void typeNext();
    /// Reports the key under way once it is settled; false while it is not.
    bool settle();
    /// Whether the window `opener` opened in Mail is ready for keys, as a person waits for it: in
    /// front, titled and, for a reply, tied to the message it answers.
    bool openedWindowReady(Command opener);
    std::vector<std::string> commandLines();
    void finish(int status);

    DesktopProgram& program_;
    std::vector<TourKey> keys_;
    std::ostream& out_;
    std::function<void(int)> done_;
    QTimer timer_;
    /// The engine's outcomes, heard between the engine and the application.
    std::shared_ptr<Outcomes> outcomes_;
    std::size_t next_ = 0;
    bool ready_ = false;
    /// Ticks of the poll since the tour began or the current key was typed.
    int ticks_ = 0;
    std::size_t outcomesBefore_ = 0;
    std::size_t linesBefore_ = 0;
    std::size_t mailKeysBefore_ = 0;
    bool pickerBefore_ = false;
    /// The Command of the key under way when it opened a window in Mail.
    std::optional<Command> opened_;
    /// Whether the key under way has been reported.
    bool reported_ = false;
    /// When the engine is through settling after the last Command that moved focus.
    QDeadlineTimer settled_{0};
    /// The last Command that opened a window in Mail while the engine may still settle after it.
    std::optional<Command> settlingOpener_;
};

} // namespace kestrova::ui
