#pragma once

// The compose window a snippet goes into, driven through Accessibility. It first confirms that
// Mail's focused window is still the one the picker was opened for and keeps that window's parts;
// every later step works on those parts and answers its negative answer without them. No step
// throws: an Accessibility error, a missing value or a value of another type is a negative answer.
// Indexes are UTF-16 units of the body, as Mail's text markers count them.

#include "engine/mail/ComposeWindowParts.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/SnippetComposeWindow.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/system/SystemFacts.hpp"

#include <string_view>

namespace kestrova {

class MailComposeWindow final : public SnippetComposeWindow {
public:
    /// What the window reaches the system through; all must outlive it.
    struct Ports {
        platform::Accessibility& ax;
        platform::Clock& clock;
        /// The user's global preferences, for the quote characters.
        const platform::SystemFacts& system;
    };

    /// The preferences every application shares, where the user's quote characters are kept.
    static constexpr std::string_view globalDomain = ".GlobalPreferences";
    static constexpr std::string_view userQuotesKey = "NSUserQuotesArray";
    /// The From pop-up's identifier.
    static constexpr std::string_view fromPopUpIdentifier = "popup_from";

    /// Makes one window for each insertion.
    static SnippetComposeWindow::Maker maker(Ports ports);

    MailComposeWindow(Ports ports, std::int32_t pid, std::optional<platform::AXElement> expected);

    bool isStillTheMessage() override;
    ComposeFill readFill() override;
    Substitutions substitutions() override;
    bool focusBody() override;
    std::optional<std::size_t> insert(const std::string& text) override;
    bool subjectIsEmpty() override;
    bool writeSubject(const std::string& subject) override;
    bool placeCaret(std::size_t index) override;

private:
    /// The Subject field's text: empty when it has no text value, nothing when it cannot be read.
    std::optional<std::string> subjectValue();
    std::optional<std::string> firstRecipient();
    /// The marker's UTF-16 index in `body`.
    std::optional<std::size_t> index(const platform::AXElement& body, const platform::AXTextMarker& marker);
    std::optional<platform::AXTextMarkerRange> selectedRange(const platform::AXElement& body);
    /// One read with the single-read time-out; nothing on any failure.
    std::optional<platform::AXValue> read(const platform::AXElement& element, const std::string& attribute);
    platform::AXError write(const platform::AXElement& element, const std::string& attribute,
                            const platform::AXValue& value);
    std::optional<platform::AXValue> ask(const platform::AXElement& element, const std::string& attribute,
                                         const platform::AXValue& parameter);
    std::optional<platform::AXElement> body() const;

    Ports ports_;
    MailFocus focus_;
    std::int32_t pid_;
    std::optional<platform::AXElement> expected_;
    std::optional<ComposeWindowParts> parts_{};
};

} // namespace kestrova
