/*
 * Gives the body and Subject field of simulated compose windows their text behaviour: selections,
 * text markers, replacement, focus and writes. A preparer registered with the facade calls
 * `Core::install`, which puts handlers on each new element; these enter the `Core` through its
 * gate and read or change the compose text in the mail model. The `Core` itself keeps just what it
 * adds to the model: selections, the Subject's selected state, the quirks and the elements already
 * equipped. Positions count UTF-16 units while the model's text is UTF-8, so text is converted on
 * the way in and out.
 */
#include "sim/mail/MailComposeText.hpp"

#include "sim/mail/MailTree.hpp"

#include <charconv>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <set>
#include <unicode/unistr.h>

namespace kestrova::sim {

namespace {

namespace code = platform::AXErrorCode;
using platform::AXError;
using platform::AXRange;
using platform::AXTextMarker;
using platform::AXTextMarkerRange;
using platform::AXValue;
using platform::AXValueAnswer;

// Lengths must be taken from this form and not from the UTF-8 string: `é` is two bytes but one
// unit, and an emoji outside the basic plane is four bytes and two units.
icu::UnicodeString utf16(const std::string& text) {
    return icu::UnicodeString::fromUTF8(text);
}

std::string utf8(const icu::UnicodeString& text) {
    std::string converted;
    return text.toUTF8String(converted);
}

/// A marker of window `id` at a UTF-16 position of its body.
AXTextMarker marker(MailWindowId id, std::int64_t index) {
    // Position 5 in window 12 becomes `12:5`. `positionOf` takes this form apart again, so the two
    // must change together.
    return {fmt::format("{}:{}", id, index)};
}

/// The position a marker of window `id` stands for within a body `length` units long; nothing for
/// a marker of another window or past the end.
std::optional<std::int64_t> positionOf(const AXTextMarker& marker, MailWindowId id, std::int64_t length) {
    // The colon is part of the prefix; without it a marker of window 12 would pass for one of
    // window 1.
    const std::string prefix = fmt::format("{}:", id);
    if (!marker.bytes.starts_with(prefix)) {
        return std::nullopt;
    }
    std::int64_t index = -1;
    const char* first = marker.bytes.data() + prefix.size();
    const char* last = marker.bytes.data() + marker.bytes.size();
    const auto [end, error] = std::from_chars(first, last, index);
    // The whole remainder must be a number, so `12:5x` is refused because parsing stops before the
    // end. An index equal to the length is valid: it is the place after the last character.
    if (error != std::errc{} || end != last || index < 0 || index > length) {
        return std::nullopt;
    }
    return index;
}

bool flagIsSet(const AXValue& value) {
    const bool* flag = value.as<bool>();
    return flag && *flag;
}

} // namespace

// `mutex` guards the quirks, the selections and the two sets, but not the model; methods release
// it before they call into the model or the facade. `mail` and `fake` are plain references, so
// both must outlive the `MailComposeText` that owns this.
struct MailComposeText::Core : Gated<Core> {
    SimulatedMail& mail;
    FakeAX& fake;
    mutable std::mutex mutex;
    MailComposeTextQuirks quirks;
    /// The body selections the user or a writer made, by window.
    std::map<MailWindowId, std::optional<AXRange>> selections;
    /// Windows whose Subject field had its text selected by taking focus.
    std::set<MailWindowId> subjectSelected;
    // Kept by element and not by window, so an element that appears with a new id under the same
    // key gets handlers of its own.
    std::set<FakeAXNodeId> installed;

    Core(SimulatedMail& mail, FakeAX& fake, MailComposeTextQuirks quirks)
        : mail(mail), fake(fake), quirks(quirks) {}

    MailComposeTextQuirks currentQuirks() const {
        std::lock_guard lock(mutex);
        return quirks;
    }

    // Hands out a copy, so a caller can read it while the model changes. Empty for an unknown
    // window as well as for one that shows something other than a compose.
    std::optional<MailCompose> compose(MailWindowId id) const {
        const MailState state = mail.model().state();
        const MailWindow* window = state.window(id);
        const auto* compose = window ? std::get_if<MailCompose>(&window->content) : nullptr;
        return compose ? std::optional(*compose) : std::nullopt;
    }

    // When no compose window has this id, `edit` is not called and nothing changes.
    void editCompose(MailWindowId id, const std::function<void(MailCompose&)>& edit) {
        mail.model().change([&](MailState& state) {
            for (MailWindow& window : state.windows) {
                if (auto* compose = window.id == id ? std::get_if<MailCompose>(&window.content) : nullptr) {
                    edit(*compose);
                }
            }
        });
    }

    /// A recorded selection, else a caret at the end, where typed text goes, while the body holds
    /// focus.
    std::optional<AXRange> selection(MailWindowId id) const {
        {
            std::lock_guard lock(mutex);
            // An entry decides even when it holds no range: the body then reports no selection
            // although it has focus.
            if (const auto found = selections.find(id); found != selections.end()) {
                return found->second;
            }
            // With this quirk focus alone yields no selection; a recorded one was already returned
            // above.
            if (quirks.noSelectionAfterFocus) {
                return std::nullopt;
            }
        }
        const MailState state = mail.model().state();
        const MailWindow* window = state.window(id);
        if (!window || window->focus != MailWindowFocus::body) {
            return std::nullopt;
        }
        const auto* compose = std::get_if<MailCompose>(&window->content);
        // For the body `abc` this is location 3, length 0.
        return AXRange{compose ? utf16(compose->body).length() : 0, 0};
    }

    // Once a window has an entry, `selection` no longer falls back to the caret at the end.
    void record(MailWindowId id, std::optional<AXRange> range) {
        std::lock_guard lock(mutex);
        selections[id] = range;
    }

    // A window without a compose counts as empty, which leaves 0 as its one valid position.
    std::int64_t bodyLength(MailWindowId id) const {
        const std::optional<MailCompose> shown = compose(id);
        return shown ? utf16(shown->body).length() : 0;
    }

    // Installing on the elements of each compose window, once per element.

    void install(const MailState& state) {
        for (const MailWindow& window : state.windows) {
            if (std::holds_alternative<MailCompose>(window.content)) {
                installBody(window.id);
                installSubject(window.id);
            }
        }
    }

    // `insert` tests and records in one step under the lock, so two threads preparing at once
    // cannot both equip the same element. Also empty when the tree has no element for `key`.
    std::optional<FakeAXNodeId> fresh(const std::string& key) {
        const auto node = mail.facade().node(key);
        std::lock_guard lock(mutex);
        return node && installed.insert(*node).second ? node : std::nullopt;
    }

    // Handlers reach the core while it lives; once it is gone the element counts as destroyed.

    template <typename Work> FakeAX::Getter getter(Work work) {
        // The lease lasts until `work` returns, and the destructor waits for it, so `mail` and
        // `fake` can be used throughout. Capturing a strong pointer instead would keep the core
        // alive as long as the handler.
        return [weak = gated(), work] {
            const auto self = weak.lock();
            return self ? work(*self) : AXValueAnswer{code::invalidUIElement, std::nullopt};
        };
    }
    template <typename Work> FakeAX::Setter setter(Work work) {
        return [weak = gated(), work](const AXValue& value) {
            const auto self = weak.lock();
            return self ? work(*self, value) : code::invalidUIElement;
        };
    }
    template <typename Work> FakeAX::ParameterizedGetter parameterized(Work work) {
        return [weak = gated(), work](const AXValue& parameter) {
            const auto self = weak.lock();
            return self ? work(*self, parameter) : AXValueAnswer{code::invalidUIElement, std::nullopt};
        };
    }

    // The handlers capture the window's id and not its text, so each call answers from the model
    // as it is then.
    void installBody(MailWindowId id) {
        const auto node = fresh(MailTree::windowKey(id) + "/body");
        if (!node) {
            return;
        }
        fake.setGetter(*node, "AXSelectedTextMarkerRange",
                       getter([id](Core& self) { return self.selectedMarkers(id); }));
        fake.setSetter(*node, "AXSelectedTextMarkerRange", setter([id](Core& self, const AXValue& value) {
            return self.selectMarkers(id, value);
        }));
        fake.setGetter(*node, "AXStartTextMarker", getter([id](Core&) {
            return AXValueAnswer{code::success, marker(id, 0)};
        }));
        fake.setParameterized(
            *node, "AXIndexForTextMarker",
            parameterized([id](Core& self, const AXValue& value) { return self.indexFor(id, value); }));
        fake.setParameterized(
            *node, "AXTextMarkerForIndex",
            parameterized([id](Core& self, const AXValue& value) { return self.markerFor(id, value); }));
        fake.setParameterized(*node, "AXTextOperation", parameterized([id](Core& self, const AXValue& value) {
            return self.operate(id, value);
        }));
        fake.setSetter(*node, "AXFocused", setter([id](Core& self, const AXValue& value) {
            return self.focus(id, value, MailWindowFocus::body);
        }));
        fake.setSetter(*node, "AXValue",
                       setter([id](Core& self, const AXValue& value) { return self.setBody(id, value); }));
    }

    void installSubject(MailWindowId id) {
        const auto node = fresh(MailTree::windowKey(id) + "/subject");
        if (!node) {
            return;
        }
        fake.setSetter(*node, "AXFocused", setter([id](Core& self, const AXValue& value) {
            return self.focus(id, value, MailWindowFocus::subjectField);
        }));
        fake.setSetter(*node, "AXSelectedText", setter([id](Core& self, const AXValue& value) {
            return self.writeSubject(id, value);
        }));
    }

    // What the body and the Subject field answer.

    AXValueAnswer selectedMarkers(MailWindowId id) const {
        const std::optional<AXRange> range = selection(id);
        if (!range) {
            return {code::noValue, std::nullopt};
        }
        // The end marker is exclusive: location 2, length 3 in window 12 gives `12:2` and `12:5`.
        return {code::success,
                AXTextMarkerRange{marker(id, range->location), marker(id, range->location + range->length)}};
    }

    // Reverses `selectedMarkers`: `12:2` and `12:5` become location 2, length 3. Both are checked
    // against the present body, so a marker kept from a longer text can be refused. Equal markers
    // give a caret, and reversed ones are refused.
    std::optional<AXRange> rangeOf(MailWindowId id, const AXValue& value) const {
        const auto* markers = value.as<AXTextMarkerRange>();
        const std::int64_t length = bodyLength(id);
        const auto start = markers ? positionOf(markers->start, id, length) : std::nullopt;
        const auto end = markers ? positionOf(markers->end, id, length) : std::nullopt;
        if (!start || !end || *end < *start) {
            return std::nullopt;
        }
        return AXRange{*start, *end - *start};
    }

    AXError selectMarkers(MailWindowId id, const AXValue& value) {
        const std::optional<AXRange> range = rangeOf(id, value);
        if (!range) {
            return code::illegalArgument;
        }
        record(id, range);
        return code::success;
    }

    AXValueAnswer indexFor(MailWindowId id, const AXValue& value) const {
        const auto* given = value.as<AXTextMarker>();
        const auto index = given ? positionOf(*given, id, bodyLength(id)) : std::nullopt;
        return index ? AXValueAnswer{code::success, AXValue(*index)}
                     : AXValueAnswer{code::illegalArgument, {}};
    }

    AXValueAnswer markerFor(MailWindowId id, const AXValue& value) const {
        const auto* index = value.as<std::int64_t>();
        // The length itself is allowed, so a body of 3 units has the four positions 0 to 3.
        if (!index || *index < 0 || *index > bodyLength(id)) {
            return {code::illegalArgument, std::nullopt};
        }
        return {code::success, marker(id, *index)};
    }

    /// Replaces the one range given with the replacement, and puts the caret after it.
    AXValueAnswer operate(MailWindowId id, const AXValue& value) {
        if (currentQuirks().refusesTextOperation) {
            return {code::failure, std::nullopt};
        }
        const auto* operation = value.as<AXValue::Dictionary>();
        // Answers null for a missing key and for a parameter that is not a dictionary, so the one
        // check below covers both.
        const auto entry = [operation](const std::string& key) -> const AXValue* {
            if (!operation) {
                return nullptr;
            }
            const auto found = operation->find(key);
            return found == operation->end() ? nullptr : &found->second;
        };
        const AXValue* ranges = entry("AXTextOperationMarkerRanges");
        const AXValue* type = entry("AXTextOperationType");
        const AXValue* replacement = entry("AXTextOperationReplacementString");
        const auto* list = ranges ? ranges->as<AXValue::Array>() : nullptr;
        const auto* text = replacement ? replacement->as<std::string>() : nullptr;
        const std::optional<AXRange> range =
            list && list->size() == 1 ? rangeOf(id, list->front()) : std::nullopt;
        // Everything is checked before anything changes, so a refused operation leaves the body
        // and the selection as they were.
        if (!range || !text || !type || *type != AXValue("TextOperationReplacePreserveCase")) {
            return {code::illegalArgument, std::nullopt};
        }
        const icu::UnicodeString inserted = utf16(*text);
        // The range counts UTF-16 units, so the text is replaced in that form. In `één` the `n` is
        // at unit 2 but at byte 4 of the UTF-8 string.
        editCompose(id, [&](MailCompose& compose) {
            icu::UnicodeString body = utf16(compose.body);
            body.replace(static_cast<std::int32_t>(range->location), static_cast<std::int32_t>(range->length),
                         inserted);
            compose.body = utf8(body);
        });
        // Replacing location 2, length 3 with `hello` puts the caret at 2 + 5 = 7; the length of
        // the replaced text plays no part.
        record(id, AXRange{range->location + inserted.length(), 0});
        return {code::success, AXValue::Array{}};
    }

    AXError focus(MailWindowId id, const AXValue& value, MailWindowFocus where) {
        // Writing false is refused, so focus moves by focusing something else and not by clearing
        // it here.
        if (!flagIsSet(value)) {
            return code::illegalArgument;
        }
        // Marks the Subject's text as selected until the next `writeSubject` uses the mark up.
        // Focusing the body records nothing, so without an earlier selection `selection` then
        // reports the caret at the end.
        if (where == MailWindowFocus::subjectField) {
            std::lock_guard lock(mutex);
            subjectSelected.insert(id);
        }
        mail.model().focus(id, where);
        return code::success;
    }

    AXError setBody(MailWindowId id, const AXValue& value) {
        const auto* text = value.as<std::string>();
        if (!text) {
            return code::illegalArgument;
        }
        editCompose(id, [&](MailCompose& compose) { compose.body = *text; });
        // A range recorded for the old text could lie beyond the end of a shorter new one, so it
        // is replaced by a caret at the end.
        record(id, AXRange{utf16(*text).length(), 0});
        return code::success;
    }

    /// The text replaces the field's selection: all of it after the field took focus, else none
    /// of it, at the end.
    AXError writeSubject(MailWindowId id, const AXValue& value) {
        const auto* text = value.as<std::string>();
        if (!text) {
            return code::illegalArgument;
        }
        icu::UnicodeString written = utf16(*text);
        bool replacesAll = false;
        {
            std::lock_guard lock(mutex);
            // `erase` reads and clears the mark in one step, so the first write after focus
            // replaces and the next one appends. With the subject `Old`, writing `New` twice gives
            // `New` and then `NewNew`.
            replacesAll = subjectSelected.erase(id) > 0;
            if (quirks.subjectAltersWrites && !written.isEmpty()) {
                // Drops the last character, so `Hello` is stored as `Hell`. `moveIndex32` steps
                // back by a whole code point, so an emoji made of two units goes entirely and no
                // half of it is left.
                written.truncate(written.moveIndex32(written.length(), -1));
            }
        }
        editCompose(id, [&](MailCompose& compose) {
            compose.subject = (replacesAll ? std::string() : compose.subject) + utf8(written);
        });
        return code::success;
    }
};

MailComposeText::MailComposeText(SimulatedMail& mail, FakeAX& fake, MailComposeTextQuirks quirks)
    : core_(std::make_shared<Core>(mail, fake, quirks)) {
    // Nothing here takes the preparer off again, so it holds a gated reference and does nothing
    // once the core is gone or its gate closed.
    mail.facade().addPreparer([weak = core_->gated()](const MailState& state) {
        if (const auto core = weak.lock()) {
            core->install(state);
        }
    });
}

MailComposeText::~MailComposeText() {
    // Waits for the handlers still running before the core is let go. Destroying the object from
    // inside one of its own handlers would therefore wait forever.
    core_->handlerGate().close();
}

void MailComposeText::setQuirks(MailComposeTextQuirks quirks) {
    std::lock_guard lock(core_->mutex);
    core_->quirks = quirks;
}

std::optional<platform::AXRange> MailComposeText::selection(MailWindowId id) const {
    return core_->selection(id);
}

// Unlike a selection set through markers, the range is not checked against the body. Passing no
// range makes the body report no selection even while it has focus.
void MailComposeText::select(MailWindowId id, std::optional<platform::AXRange> range) {
    core_->record(id, range);
}

} // namespace kestrova::sim
