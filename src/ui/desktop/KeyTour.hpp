#pragma once

// A scripted tour for a machine without a display: keys typed one after the other into the
// simulated Mail's window, each reported with the Command it ran and the line the Command Log
// holds for it.

#include "ui/desktop/DesktopProgram.hpp"

#include <QTimer>
#include <Qt>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::ui {

/// One key of a tour, as the user writes it and as Qt names it.
struct TourKey {
    std::string label;
    int qtKey = 0;
    Qt::KeyboardModifiers modifiers{};
    bool operator==(const TourKey&) const = default;
};

namespace TourKeys {

/// The tour `script/run` plays without a display.
inline constexpr std::string_view defaultTour = "j j e gi u ⌘z";

/// The keys of `text`: words apart by spaces, each word's characters typed in turn; a word that
/// starts with "⌘" or "cmd+" holds Command for its characters, and "esc", "return", "space",
/// "up" and "down" name their keys. Nothing for an empty text or a character no key types.
std::optional<std::vector<TourKey>> parse(std::string_view text);

} // namespace TourKeys

class KeyTour {
public:
    /// Plays `keys` into `program`'s window once the engine has started and checked Mail, writing
    /// one line per key to `out`, then calls `done` with the exit status (0; 1 when the engine
    /// never started).
    KeyTour(DesktopProgram& program, std::vector<TourKey> keys, std::ostream& out,
            std::function<void(int)> done);

    /// Starts the tour on the event loop.
    void start();

private:
    void poll();
    void typeNext();
    /// Reports the key under way once it is settled; false while it is not.
    bool settle();
    std::vector<std::string> commandLines();
    void finish(int status);

    DesktopProgram& program_;
    std::vector<TourKey> keys_;
    std::ostream& out_;
    std::function<void(int)> done_;
    QTimer timer_;
    std::size_t next_ = 0;
    bool ready_ = false;
    /// Ticks of the poll since the tour began or the current key was typed.
    int ticks_ = 0;
    std::size_t linesBefore_ = 0;
    std::size_t mailKeysBefore_ = 0;
};

} // namespace kestrova::ui
