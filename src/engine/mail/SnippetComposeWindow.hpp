#pragma once

// The compose window a snippet goes into, as the snippet insertion drives it. One object serves
// one insertion; every operation runs on the actions queue and reads or writes Mail through
// Accessibility.

#include "core/snippets/ComposeFill.hpp"
#include "core/snippets/Substitutions.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class SnippetComposeWindow {
public:
    /// Makes the window for Mail's `pid`, expecting the compose window `expected` (none when it was
    /// not read when the picker opened).
    using Maker = std::function<std::unique_ptr<SnippetComposeWindow>(
        std::int32_t pid, std::optional<platform::AXElement> expected)>;

    virtual ~SnippetComposeWindow() = default;

    /// Whether Mail's focused window is still the expected compose window with focus in its message;
    /// keeps the window's parts for the later steps.
    virtual bool isStillTheMessage() = 0;
    /// First To recipient, From value and subject of the window.
    virtual ComposeFill readFill() = 0;
    /// Mail's Smart Quotes and Smart Dashes and the user's quote characters.
    virtual Substitutions substitutions() = 0;
    /// Puts the caret into the message body; false when no body can take it.
    virtual bool focusBody() = 0;
    /// Replaces the body's selected range with `text`; the UTF-16 index at which it begins, or
    /// nothing when it was not inserted.
    virtual std::optional<std::size_t> insert(const std::string& text) = 0;
    virtual bool subjectIsEmpty() = 0;
    /// False when the subject was not written.
    virtual bool writeSubject(const std::string& subject) = 0;
    /// Puts the caret at a UTF-16 index of the body.
    virtual bool placeCaret(std::size_t index) = 0;
};

} // namespace kestrova
