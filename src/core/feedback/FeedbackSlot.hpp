#pragma once

// The one place over Mail's window that shows feedback: a toast or the prefix legend, a queue of
// toasts waiting their turn, and a serial that changes whenever what shows changes. The panel
// renders once per serial and expires a toast by the serial it rendered, so a stale timer never
// removes a newer toast.

#include "core/feedback/Toast.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

struct FeedbackSlot {
    struct ShowsToast {
        Toast toast;
        bool operator==(const ShowsToast&) const = default;
    };
    /// The prefix legend for the prefix key text.
    struct ShowsHUD {
        std::string prefix;
        bool operator==(const ShowsHUD&) const = default;
    };
    using Content = std::variant<ShowsToast, ShowsHUD>;

    /// What shows now; absent when nothing does.
    std::optional<Content> current;
    /// Increases by one on every change of what shows.
    int serial = 0;
    /// Toasts queued behind the one showing, oldest first.
    std::vector<Toast> waiting;

    /// Shows the toast at once in place of whatever showed; the queue stays.
    void show(Toast toast);
    /// Shows the toast when nothing shows, else queues it without changing the serial.
    void enqueue(Toast toast);
    /// Shows the legend in place of whatever showed; a toast that showed is dropped, not queued.
    void showHUD(std::string prefix);
    /// Only while the legend shows: the next waiting toast, or nothing.
    void endHUD();
    /// Only for the current serial while a toast shows: the next waiting toast, or nothing.
    void expire(int renderedSerial);
    /// Nothing shows and the queue is emptied.
    void clear();

    bool operator==(const FeedbackSlot&) const = default;

private:
    void change(std::optional<Content> content);
    void showNextWaiting();
    bool showsToast() const;
    bool showsHUD() const;
};

} // namespace kestrova
