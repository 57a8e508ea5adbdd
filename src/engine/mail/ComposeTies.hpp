#pragma once

// Which original message each open reply window answers. Written on the actions queue and read
// on the main thread while a key is judged, so every operation holds the lock for its whole body
// and calls nothing under it but the element equality test.

#include "core/mail/MessageRowFacts.hpp"
#include "core/support/CountedMutex.hpp"
#include "platform/ax/AXElement.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrova {

/// The message a reply answers, as recorded when the reply was started.
struct TiedOriginal {
    /// The selected row's labels; the subject is always present.
    MessageRowFacts facts;
    /// The viewer window whose single selected row was the message.
    platform::AXElement viewer;
    /// The standalone message window that had focus; absent when the reply was started from the viewer.
    std::optional<platform::AXElement> messageWindow;

    bool operator==(const TiedOriginal&) const = default;
};

class ComposeTies {
public:
    /// Ties leave only when forgotten, replaced or pushed out by newer ones, never by age.
    static constexpr std::size_t capacity = 16;

    /// Replaces any tie of `window` and makes the new one the newest.
    void record(const TiedOriginal& original, const platform::AXElement& window);
    std::optional<TiedOriginal> original(const platform::AXElement& window);
    void forget(const platform::AXElement& window);

private:
    struct Entry {
        platform::AXElement window;
        TiedOriginal original;
    };

    CountedMutex lock_;
    /// Oldest first; at most one entry per window.
    std::vector<Entry> entries_ GUARDED_BY(lock_);
};

} // namespace kestrova
