/*
 * Works on one Mail compose window to put a snippet into it: it reads the recipient, sender and
 * subject, places the caret, replaces the selection in the body and writes the subject.
 * `isStillTheMessage` has to succeed first, because it stores the parts in which the window's
 * fields and body are looked up; without them those calls report failure or nothing. `focusBody`
 * then makes sure the body has a selection, which `insert` needs, and the index `insert` returns
 * is of the kind `placeCaret` takes. Single attributes mostly go through `read`, `write` and
 * `ask`, which set the time-out before each call.
 */
#include "engine/mail/MailComposeWindow.hpp"

#include "core/commands/SnippetInsert.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "core/support/Text.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailMenuBar.hpp"

#include <limits>
#include <memory>
#include <utility>

namespace kestrova {

using platform::AXElement;
using platform::AXTextMarker;
using platform::AXTextMarkerRange;
using platform::AXValue;

namespace {

namespace code = platform::AXErrorCode;

/// The span of the window check, which allows each call the single-read time-out.
constexpr Duration windowCheckSpan = Duration::seconds(1.0);
/// How long Mail takes to move focus before the next step relies on it.
constexpr Duration focusPause = Duration::seconds(0.12);
/// How long the Edit menu's marks may take to read.
constexpr Duration menuMarksSpan = Duration::seconds(0.5);

std::optional<std::string> stringIn(const std::optional<AXValue>& value) {
    const std::string* text = value ? value->as<std::string>() : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<std::vector<std::string>> userQuotes(const std::optional<PropertyList>& stored) {
    const PropertyList::Array* list = stored ? stored->array() : nullptr;
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::string> quotes;
    for (const PropertyList& entry : *list) {
        const std::string* quote = entry.string();
        // One entry that is not a string voids the whole list, since leaving it out would shift
        // the entries behind it.
        if (!quote) {
            return std::nullopt;
        }
        quotes.push_back(*quote);
    }
    return quotes;
}

} // namespace

SnippetComposeWindow::Maker MailComposeWindow::maker(Ports ports) {
    return [ports](std::int32_t pid, std::optional<AXElement> expected) {
        return std::make_unique<MailComposeWindow>(ports, pid, std::move(expected));
    };
}

MailComposeWindow::MailComposeWindow(Ports ports, std::int32_t pid, std::optional<AXElement> expected)
    : ports_(ports), focus_(ports.ax, ports.clock), pid_(pid), expected_(std::move(expected)) {}

bool MailComposeWindow::isStillTheMessage() {
    // Without an expected window there is nothing to compare the focused one with, so the answer
    // is no before anything is read.
    if (!expected_) {
        return false;
    }
    try {
        std::optional<MailFocus::SnippetWindow> window =
            focus_.snippetFacts(pid_, AXBudget::starting(ports_.clock, windowCheckSpan,
                                                         AXTimings::readTimeout, AXTimings::callFloor));
        // Both must hold: the focused window is the very element expected, and its facts still
        // allow a snippet.
        if (!window || !(window->parts.window == *expected_) ||
            !SnippetInsert::shouldOpenPicker(window->facts)) {
            return false;
        }
        // Replaced only after both tests pass. A failed check leaves the earlier parts in place,
        // so the return value tells the outcome, not the presence of `parts_`.
        parts_ = std::move(window->parts);
        return true;
    } catch (const AXBudget::OutOfTime&) {
        // Running out of time or a failed read counts as not being the message, so no exception of
        // these two kinds reaches the caller.
        return false;
    } catch (const AXFailure&) {
        return false;
    }
}

ComposeFill MailComposeWindow::readFill() {
    if (!parts_) {
        return {};
    }
    const std::optional<AXElement> from = parts_->field(std::string(fromPopUpIdentifier));
    // The three values are read independently: a missing sender pop-up leaves that one empty and
    // the others intact.
    return {firstRecipient(), from ? stringIn(read(*from, "AXValue")) : std::nullopt, subjectValue()};
}

std::optional<std::string> MailComposeWindow::firstRecipient() {
    const std::optional<AXElement> to = parts_->field(std::string(SendAndArchive::toFieldIdentifier));
    if (!to) {
        return std::nullopt;
    }
    try {
        ports_.ax.setMessagingTimeout(*to, AXTimings::readTimeout.inSecondsFloat());
        // One child is asked for because only the first recipient is used, however many there are.
        const std::vector<AXElement> tokens = AX::children(ports_.ax, *to, 1, false);
        return tokens.empty() ? std::nullopt : stringIn(read(tokens.front(), "AXValue"));
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

Substitutions MailComposeWindow::substitutions() {
    const AXElement app = ports_.ax.createApplication(pid_);
    ports_.ax.setMessagingTimeout(app, AXTimings::readTimeout.inSecondsFloat());
    const std::string quotes(MailMenuIdentifier::smartQuotes);
    const std::string dashes(MailMenuIdentifier::smartDashes);
    const std::map<std::string, bool> marks = MailMenuBar::marks(ports_.ax, ports_.clock, {quotes, dashes},
                                                                 std::string(MailMenuIdentifier::editMenu),
                                                                 app, AXTimings::readTimeout, menuMarksSpan);
    const auto marked = [&marks](const std::string& item) {
        const auto found = marks.find(item);
        // An item whose mark could not be read counts as off, just like an unchecked one.
        return found != marks.end() && found->second;
    };
    return {marked(quotes), marked(dashes),
            QuoteStyle::userQuotes(userQuotes(
                ports_.system.applicationPreference(std::string(globalDomain), std::string(userQuotesKey))))};
}

bool MailComposeWindow::focusBody() {
    const std::optional<AXElement> body = this->body();
    if (!body || write(*body, "AXFocused", true) != code::success) {
        return false;
    }
    ports_.clock.sleep(focusPause.inSeconds());
    // A selection that is already there is left alone, so the snippet goes where the user's caret
    // was.
    if (!selectedRange(*body)) {
        // A body that takes focus without a caret gets one at its start.
        const std::optional<AXValue> start = read(*body, "AXStartTextMarker");
        if (const auto* marker = start ? start->as<AXTextMarker>() : nullptr) {
            // A range with the same marker at both ends is a caret. The write's result is ignored
            // because the selection is read again below, and that reading decides.
            static_cast<void>(write(*body, "AXSelectedTextMarkerRange", AXTextMarkerRange{*marker, *marker}));
        }
    }
    return selectedRange(*body).has_value();
}

std::optional<std::size_t> MailComposeWindow::insert(const std::string& text) {
    const std::optional<AXElement> body = this->body();
    const std::optional<AXTextMarkerRange> range = body ? selectedRange(*body) : std::nullopt;
    // Taken before the text goes in, since the range describes the body as it is now. With a
    // selection from 12 to 15 the answer is 12, which is where the inserted text will begin.
    const std::optional<std::size_t> start = range ? index(*body, range->start) : std::nullopt;
    if (!start) {
        return std::nullopt;
    }
    // Mail's own text operation replaces the selection, so the rest of the body is never rewritten.
    const AXValue operation = AXValue::Dictionary{
        {"AXTextOperationMarkerRanges", AXValue::Array{*range}},
        {"AXTextOperationType", "TextOperationReplacePreserveCase"},
        {"AXTextOperationReplacementString", text},
        {"AXTextOperationSmartReplace", false},
    };
    ports_.ax.setMessagingTimeout(*body, AXTimings::readTimeout.inSecondsFloat());
    const platform::AXValueAnswer answer =
        ports_.ax.copyParameterizedAttributeValue(*body, "AXTextOperation", operation);
    // Only the error code decides: a successful answer without a value still counts as inserted.
    // `ask` would return nothing in both cases and hide that difference.
    return answer.error == code::success ? start : std::nullopt;
}

bool MailComposeWindow::subjectIsEmpty() {
    const std::optional<std::string> subject = subjectValue();
    // A subject that could not be read is not reported as empty, while one made of white space
    // alone is.
    return subject && text::trimmingWhiteSpace(*subject).empty();
}

bool MailComposeWindow::writeSubject(const std::string& subject) {
    const std::optional<AXElement> body = this->body();
    const std::optional<AXElement> field =
        parts_ ? parts_->field(std::string(SendAndArchive::subjectFieldIdentifier)) : std::nullopt;
    // The body is required before focus is moved, because focus has to return to it at the end.
    if (!body || !field) {
        return false;
    }
    bool written = write(*field, "AXFocused", true) == code::success;
    if (written) {
        ports_.clock.sleep(focusPause.inSeconds());
        // This write replaces the field's selection, not its whole value, so the subject is read
        // back. If an unselected "Re: " were still there, "Hello" would read as "Re: Hello" and
        // the result would be false.
        written = write(*field, "AXSelectedText", subject) == code::success && subjectValue() == subject;
    }
    // The caret goes back to the body whatever became of the subject.
    static_cast<void>(write(*body, "AXFocused", true));
    // Waited for after a failed write too, so that the next step does not run while focus is still
    // moving.
    ports_.clock.sleep(focusPause.inSeconds());
    return written;
}

bool MailComposeWindow::placeCaret(std::size_t index) {
    const std::optional<AXElement> body = this->body();
    // The index is passed on as a signed 64-bit number; a larger one would turn negative in the
    // conversion.
    if (!body || index > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())) {
        return false;
    }
    // The reverse of `index`: the body translates a number into a marker, and that marker used at
    // both ends makes a caret.
    const std::optional<AXValue> found = ask(*body, "AXTextMarkerForIndex", static_cast<std::int64_t>(index));
    const auto* marker = found ? found->as<AXTextMarker>() : nullptr;
    return marker &&
           write(*body, "AXSelectedTextMarkerRange", AXTextMarkerRange{*marker, *marker}) == code::success;
}

std::optional<std::string> MailComposeWindow::subjectValue() {
    const std::optional<AXElement> field =
        parts_ ? parts_->field(std::string(SendAndArchive::subjectFieldIdentifier)) : std::nullopt;
    if (!field) {
        return std::nullopt;
    }
    try {
        ports_.ax.setMessagingTimeout(*field, AXTimings::readTimeout.inSecondsFloat());
        // A field without a text value reads as an empty subject, whereas a failed read gives
        // nothing. `read` would merge the two, and `subjectIsEmpty` depends on telling them apart.
        return stringIn(AX::attribute(ports_.ax, *field, "AXValue")).value_or("");
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

std::optional<std::size_t> MailComposeWindow::index(const AXElement& body, const AXTextMarker& marker) {
    const std::optional<AXValue> found = ask(body, "AXIndexForTextMarker", marker);
    const auto* number = found ? found->as<std::int64_t>() : nullptr;
    // A negative index is refused before the conversion, where -1 would become a huge unsigned
    // number.
    return number && *number >= 0 ? std::optional(static_cast<std::size_t>(*number)) : std::nullopt;
}

// Nothing means no caret or selection could be read, which is how `focusBody` judges whether focus
// has really taken.
std::optional<AXTextMarkerRange> MailComposeWindow::selectedRange(const AXElement& body) {
    const std::optional<AXValue> range = read(body, "AXSelectedTextMarkerRange");
    const auto* markers = range ? range->as<AXTextMarkerRange>() : nullptr;
    return markers ? std::optional(*markers) : std::nullopt;
}

std::optional<AXValue> MailComposeWindow::read(const AXElement& element, const std::string& attribute) {
    ports_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    const platform::AXValueAnswer answer = ports_.ax.copyAttributeValue(element, attribute);
    // The value may be missing even on success, so nothing stands for a failed read as well as for
    // an absent value.
    return answer.error == code::success ? answer.value : std::nullopt;
}

// Returns the error code instead of a yes or no; callers compare it with success or drop it on
// purpose.
platform::AXError MailComposeWindow::write(const AXElement& element, const std::string& attribute,
                                           const AXValue& value) {
    ports_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    return ports_.ax.setAttributeValue(element, attribute, value);
}

std::optional<AXValue> MailComposeWindow::ask(const AXElement& element, const std::string& attribute,
                                              const AXValue& parameter) {
    ports_.ax.setMessagingTimeout(element, AXTimings::readTimeout.inSecondsFloat());
    const platform::AXValueAnswer answer =
        ports_.ax.copyParameterizedAttributeValue(element, attribute, parameter);
    return answer.error == code::success ? answer.value : std::nullopt;
}

std::optional<AXElement> MailComposeWindow::body() const {
    // Nothing until parts have been stored, and also when the window has no body or several, so
    // the steps that need the body refuse instead of picking one.
    return parts_ ? parts_->body() : std::nullopt;
}

} // namespace kestrova
