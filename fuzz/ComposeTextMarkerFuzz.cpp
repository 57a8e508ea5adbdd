// What Mail's compose window answers about its text, read by the snippet insertion: the window and
// its fields are well formed, but every answer about the body's text markers, its fields' values
// and its writes comes from the input, one byte choosing each answer's kind and value. No step
// throws; an index is taken only as a non-negative integer, and the markers the window is given
// back are exactly the ones Mail answered.

#include "FuzzBytes.hpp"
#include "FuzzCheck.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "engine/mail/MailComposeWindow.hpp"
#include "platform/clock/ManualClock.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kestrova;
using platform::AXElement;
using platform::AXError;
using platform::AXTextMarker;
using platform::AXTextMarkerRange;
using platform::AXValue;
using platform::AXValueAnswer;
namespace code = platform::AXErrorCode;

enum class Part { application, systemWide, window, subject, to, token, from, body };

// An element's identity is its part alone. element() makes a new object at each call, so two
// elements for the same part must compare equal by value rather than by address.
struct PartObject final : platform::AXElementObject {
    explicit PartObject(Part part) : part(part) {}
    bool isSameElement(const platform::AXElementObject& other) const override {
        const auto* same = dynamic_cast<const PartObject*>(&other);
        return same && same->part == part;
    }
    Part part;
};

AXElement element(Part part) {
    return AXElement(std::make_shared<PartObject>(part));
}

// Only for elements made by element(): the cast's result is used without a check. Every element
// the simulated window hands out, those inside input values included, is made there.
Part partOf(const AXElement& element) {
    return element.objectAs<PartObject>()->part;
}

class Input : public fuzz::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    // A signed byte times a factor from 1 to 256, so small numbers of either sign and larger ones
    // both come up, from -32768 to 32512: -1 with a second byte of 4 gives -5.
    std::int64_t number() {
        return static_cast<std::int64_t>(static_cast<std::int8_t>(next())) * (next() + 1);
    }
    // One byte picks among eleven kinds, whatever was asked, so a question about an index may be
    // answered with text, a marker or a list. Arrays nest through `depth`.
    AXValue value(int depth = 0) {
        switch (next() % 11) {
        case 0:
            return platform::AXNull{};
        case 1:
            return next() % 2 == 0;
        case 2:
            return number();
        case 3:
            // Stays a double even where it comes out whole, as 6 / 3 does, so a reader that wants
            // an integer meets a number of the wrong kind.
            return static_cast<double>(number()) / 3;
        case 4:
            return text();
        case 5:
            return AXTextMarker{text()};
        case 6:
            return AXTextMarkerRange{{text()}, {text()}};
        case 7:
            // An error as the value of an answer, which can arrive although the answer's own code
            // is success.
            return platform::AXErrorValue{code::failure};
        case 8:
            return element(Part::body);
        case 9:
            return platform::AXRange{number(), number()};
        default: {
            AXValue::Array items;
            // At most three items, and none from depth 3 on, so nesting ends even on long input.
            for (std::uint8_t count = next() % 4; depth < 3 && count > 0 && !atEnd(); --count) {
                items.push_back(value(depth + 1));
            }
            return items;
        }
        }
    }
    // Success is listed three times in seven, so that a step of several calls often gets past its
    // first one.
    AXError error() {
        static constexpr AXError errors[]{code::success,
                                          code::success,
                                          code::success,
                                          code::noValue,
                                          code::failure,
                                          code::cannotComplete,
                                          code::attributeUnsupported};
        return errors[next() % std::size(errors)];
    }
    // Draws the error first and takes bytes for a value only on success. A failure carries no
    // value, and one success in eight comes without one too, so callers have to test both.
    AXValueAnswer answer() {
        const AXError error = this->error();
        if (error != code::success) {
            return {error, std::nullopt};
        }
        return {error, next() % 8 == 0 ? std::nullopt : std::optional(value())};
    }
};

/// A compose window whose structure is Mail's and whose text answers are the input's. It keeps
/// what it answered, so the target can tell what the window did with it.
class ComposeWindowAX final : public platform::Accessibility {
public:
    explicit ComposeWindowAX(Input& input) : input_(input) {}

    // These four keep the latest answer to their question, whatever its kind. A failed or empty
    // answer overwrites an earlier good one with nothing, so the checks accept only what was
    // answered last.
    std::optional<AXValue> lastIndex;
    std::optional<AXValue> lastSelection;
    std::optional<AXValue> lastStart;
    std::optional<AXValue> lastMarkerForIndex;
    // Set by the latest text operation and cleared by the target between steps, so that it speaks
    // for one insertion only.
    bool operationAnsweredSuccess = false;

    bool isProcessTrusted(bool) override { return true; }
    AXElement createApplication(std::int32_t) override { return element(Part::application); }
    AXElement createSystemWide() override { return element(Part::systemWide); }
    AXError setMessagingTimeout(const AXElement& element, float seconds) override {
        element.object().storeMessagingTimeout(seconds);
        return code::success;
    }
    platform::AXAnswer<std::int32_t> pid(const AXElement&) override { return {code::success, 1}; }

    // Focus and roles are fixed, which keeps the window recognisable; every other attribute is
    // answered from the input. The body's selection and start marker are recorded on the way out
    // for the checks in setAttributeValue() and copyParameterizedAttributeValue().
    AXValueAnswer copyAttributeValue(const AXElement& element, const std::string& attribute) override {
        const Part part = partOf(element);
        if (part == Part::application && attribute == "AXFocusedWindow") {
            // The parameter hides the function of the same name, hence the qualified call.
            return {code::success, ::element(Part::window)};
        }
        if (part == Part::application && attribute == "AXFocusedUIElement") {
            return {code::success, ::element(Part::body)};
        }
        if (attribute == "AXRole") {
            return {code::success, role(part)};
        }
        AXValueAnswer answer = input_.answer();
        if (part == Part::body && attribute == "AXSelectedTextMarkerRange") {
            lastSelection = answer.value;
        } else if (part == Part::body && attribute == "AXStartTextMarker") {
            lastStart = answer.value;
        }
        return answer;
    }
    // Gives one slot for each attribute, in the order asked. An attribute the part lacks gets an
    // error value in its slot while the call as a whole succeeds. No input is used, so the
    // structure is the same for every run.
    AXValueAnswer copyMultipleAttributeValues(const AXElement& element,
                                              const std::vector<std::string>& attributes) override {
        const Part part = partOf(element);
        AXValue::Array slots;
        for (const std::string& attribute : attributes) {
            if (attribute == "AXRole") {
                slots.emplace_back(role(part));
            } else if (attribute == "AXSubrole" && part == Part::window) {
                slots.emplace_back("AXStandardWindow");
            } else if (attribute == "AXIdentifier" && identifier(part)) {
                slots.emplace_back(*identifier(part));
            } else if (attribute == "AXWindow") {
                slots.emplace_back(::element(Part::window));
            } else {
                slots.emplace_back(platform::AXErrorValue{code::noValue});
            }
        }
        return {code::success, std::move(slots)};
    }
    // The requested range is ignored and the whole list given. The token is reached only through
    // the To field, and the other parts have no children.
    AXValueAnswer copyAttributeValues(const AXElement& element, const std::string& attribute, std::int64_t,
                                      std::int64_t) override {
        AXValue::Array children;
        if (attribute == "AXChildren" && partOf(element) == Part::window) {
            for (Part part : {Part::subject, Part::to, Part::from, Part::body}) {
                children.emplace_back(::element(part));
            }
        } else if (attribute == "AXChildren" && partOf(element) == Part::to) {
            children.emplace_back(::element(Part::token));
        }
        return {code::success, std::move(children)};
    }
    platform::AXAnswer<std::int64_t> attributeValueCount(const AXElement&, const std::string&) override {
        return {code::success, 0};
    }
    // The body's value is the only attribute reported as settable; setAttributeValue() does not
    // depend on this and takes a write to any attribute.
    platform::AXAnswer<bool> isAttributeSettable(const AXElement& element,
                                                 const std::string& attribute) override {
        return {code::success, partOf(element) == Part::body && attribute == "AXValue"};
    }
    AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                              const AXValue& value) override {
        if (partOf(element) == Part::body && attribute == "AXSelectedTextMarkerRange") {
            // A caret is placed only at a marker Mail answered, given back unchanged.
            const auto* range = value.as<AXTextMarkerRange>();
            // Each is null if that question has no answer yet or the latest was no marker. With
            // both null, any attempt to place a caret fails the check.
            const auto* start = lastStart ? lastStart->as<AXTextMarker>() : nullptr;
            const auto* found = lastMarkerForIndex ? lastMarkerForIndex->as<AXTextMarker>() : nullptr;
            // Equal ends make the range a caret rather than a selection. The check comes before
            // the input decides the write's outcome, so it also covers writes that are then
            // refused.
            fuzz::require(range && range->start == range->end &&
                              ((start && range->start == *start) || (found && range->start == *found)),
                          "a caret placed at a marker Mail did not answer");
        }
        return input_.error();
    }
    // Answers from the input, but checks what is asked: questions go to the body alone, and a text
    // operation must name the selection last answered.
    AXValueAnswer copyParameterizedAttributeValue(const AXElement& element, const std::string& attribute,
                                                  const AXValue& parameter) override {
        fuzz::require(partOf(element) == Part::body, "a text question asked of another element");
        AXValueAnswer answer = input_.answer();
        if (attribute == "AXIndexForTextMarker") {
            lastIndex = answer.value;
        } else if (attribute == "AXTextMarkerForIndex") {
            lastMarkerForIndex = answer.value;
        } else if (attribute == "AXTextOperation") {
            const auto* operation = parameter.as<AXValue::Dictionary>();
            // Without a dictionary this is an empty iterator that may not be compared with end();
            // the next statement tests `operation` first for that reason.
            const auto ranges = operation ? operation->find("AXTextOperationMarkerRanges")
                                          : AXValue::Dictionary::const_iterator{};
            const auto* list =
                operation && ranges != operation->end() ? ranges->second.as<AXValue::Array>() : nullptr;
            // Equality alone is not enough: the selection may have been answered as a number or
            // text, and such a value passed back would match. It must also be a marker range, and
            // the only one in the list.
            fuzz::require(list && list->size() == 1 && lastSelection && list->front() == *lastSelection &&
                              list->front().is<AXTextMarkerRange>(),
                          "a text operation on a range Mail did not answer as the selection");
            // Only the error code counts here; a success without a value is still a success.
            operationAnsweredSuccess = answer.error == code::success;
        }
        return answer;
    }
    platform::AXAnswer<std::vector<std::string>> copyActionNames(const AXElement&) override { return {}; }
    AXError performAction(const AXElement&, const std::string&) override { return code::success; }
    // Observers can't be had here, so the window has to work from its own questions.
    platform::AXAnswer<std::shared_ptr<platform::AXObserver>>
    createObserver(std::int32_t, std::shared_ptr<platform::WorkQueue>,
                   platform::AXNotificationHandler) override {
        return {code::cannotComplete, nullptr};
    }

private:
    static std::string role(Part part) {
        switch (part) {
        case Part::window:
            return "AXWindow";
        case Part::body:
            return "AXWebArea";
        case Part::from:
            return "AXPopUpButton";
        case Part::token:
            return "AXStaticText";
        case Part::subject:
        case Part::to:
            return "AXTextField";
        default:
            return "AXApplication";
        }
    }
    // Uses the constants the program itself looks for, so the fields are found by the same names.
    // Parts without an identifier fall through to the no-value slot in
    // copyMultipleAttributeValues().
    static std::optional<std::string> identifier(Part part) {
        switch (part) {
        case Part::subject:
            return std::string(SendAndArchive::subjectFieldIdentifier);
        case Part::to:
            return std::string(SendAndArchive::toFieldIdentifier);
        case Part::from:
            return std::string(MailComposeWindow::fromPopUpIdentifier);
        default:
            return std::nullopt;
        }
    }

    // The same input the target draws its steps from, so answers and steps share one run of bytes.
    // It must outlive this object.
    Input& input_;
};

// Answers every question about the system with nothing, so results rest on the input and not on
// the machine that runs the target.
class NoSystemFacts final : public platform::SystemFacts {
public:
    std::optional<PropertyList> applicationPreference(const std::string&, const std::string&) const override {
        return std::nullopt;
    }
    std::vector<std::string> preferredLanguages() const override { return {}; }
    std::string operatingSystemName() const override { return {}; }
    platform::OperatingSystemVersion operatingSystemVersion() const override { return {}; }
    std::optional<std::string> kernelString(const std::string&) const override { return std::nullopt; }
};

} // namespace

// Runs up to 16 steps on one window, each chosen by a byte, until the input ends. Most results are
// dropped: for those steps the checks are that nothing throws and the requirements inside
// ComposeWindowAX.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Input input(bytes, size);
    ComposeWindowAX ax(input);
    platform::ManualClock clock(AbsoluteTime::fromSecondsSince1970(1'700'000'000), Uptime{});
    const NoSystemFacts system;
    MailComposeWindow window({ax, clock, system}, 1, element(Part::window));
    try {
        // Must hold for every input, since the window's role, subrole, identifiers and children
        // are answered without it.
        fuzz::require(window.isStillTheMessage(), "a well-formed compose window was not taken");
        for (int step = 0; step < 16 && !input.atEnd(); ++step) {
            switch (input.next() % 6) {
            case 0:
                static_cast<void>(window.readFill());
                break;
            case 1:
                static_cast<void>(window.focusBody());
                break;
            case 2: {
                const std::optional<std::size_t> at = window.insert(input.text());
                const auto* index = ax.lastIndex ? ax.lastIndex->as<std::int64_t>() : nullptr;
                // An index may come back only if it is the integer last answered and the operation
                // succeeded. The sign is tested before the cast, since -5 would turn into a huge
                // unsigned number; after such an answer insert() must give nothing.
                fuzz::require(!at || (index && *index >= 0 && static_cast<std::size_t>(*index) == *at &&
                                      ax.operationAnsweredSuccess),
                              "an insertion answered an index Mail did not");
                break;
            }
            case 3:
                static_cast<void>(window.subjectIsEmpty());
                break;
            case 4:
                static_cast<void>(window.writeSubject(input.text()));
                break;
            default:
                static_cast<void>(window.placeCaret(static_cast<std::size_t>(input.next())));
                break;
            }
            // Cleared so that an answer from one step can't vouch for an insertion in a later one.
            // The recorded markers and selection stay, so a later step may still use them.
            ax.lastIndex.reset();
            ax.operationAnsweredSuccess = false;
        }
    } catch (...) {
        fuzz::require(false, "a step of the compose window threw");
    }
    return 0;
}
