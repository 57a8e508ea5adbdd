#pragma once

// The reply workflows the mail actions and the carry-out lean on: Send & Archive, the original
// message a reply answers, and whether a compose window's title answers it. `SendAndArchiveWork`
// carries them out in Mail; tests put their own in its place.

#include "core/mail/MessageRowFacts.hpp"
#include "core/mail/SubjectPrefixes.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/MailPort.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

class ReplyWorkflows {
public:
    virtual ~ReplyWorkflows() = default;
    /// Sends the focused reply and archives its original, pressing Mail's items through `mail`.
    virtual ActionResult sendAndArchive(MailPort& mail, const std::function<bool()>& isCancelled) = 0;
    /// The single selected message of Mail's focused window with the windows it is shown in.
    virtual std::optional<TiedOriginal> selectedOriginal(std::int32_t pid) = 0;
    /// Whether a compose window titled `title` answers the message of `original`.
    virtual bool windowAnswers(const std::optional<std::string>& title, const MessageRowFacts& original,
                               const SubjectPrefixes& prefixes) = 0;
};

} // namespace kestrova
