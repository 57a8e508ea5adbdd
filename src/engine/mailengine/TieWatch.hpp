#pragma once

#include "core/support/AbsoluteTime.hpp"

#include <cstdint>
#include <memory>

namespace kestrova {

class ComposeTies;
class MailAdapterState;
class MailFocus;
class ReplyWorkflows;
struct TiedOriginal;

namespace platform {
class AXElement;
class Accessibility;
class Clock;
class SerialQueue;
} // namespace platform

/// Ties the reply window that opens after a reply to the message it answers, looking at Mail's
/// focused window on the actions queue for a few seconds. Made on the main queue from the engine's
/// parts and carried in the reply's `CommandRun`, so that its looks never hold the engine; they
/// stop once the engine is gone.
class TieWatch final : public std::enable_shared_from_this<TieWatch> {
public:
    struct Parts {
        platform::Accessibility& ax;
        platform::Clock& clock;
        MailAdapterState& mailState;
        std::shared_ptr<MailFocus> focus;
        std::shared_ptr<ReplyWorkflows> workflows;
        std::shared_ptr<ComposeTies> ties;
        /// Where the looks after the first one run.
        std::weak_ptr<platform::SerialQueue> queue;
        /// The engine.
        std::weak_ptr<const void> owner;
    };

    explicit TieWatch(Parts parts);

    /// From the actions queue: looks on its next turn for the window that opens from `from`, then
    /// again until that window answers `original` and is tied to it, or the watch's span is over.
    void start(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid) const;

private:
    void look(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid,
              AbsoluteTime until) const;
    void lookLater(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid,
                   AbsoluteTime until, Duration delay) const;

    Parts parts_;
};

} // namespace kestrova
