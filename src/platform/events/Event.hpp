#pragma once

// An input event as the platform's event services hand it out: a type, modifier flags, a
// timestamp in host time units, integer fields by number and, for a key, the characters it typed.
// Events are shared by reference.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace kestrova::platform {

using EventType = std::uint32_t;
using EventFlags = std::uint64_t;
/// One bit per event type, the bit numbered by the type.
using EventMask = std::uint64_t;

namespace EventTypeCode {
inline constexpr EventType keyDown = 10;
inline constexpr EventType keyUp = 11;
inline constexpr EventType flagsChanged = 12;
/// Sent to a tap that the system switched off because a callback took too long.
inline constexpr EventType tapDisabledByTimeout = 0xFFFFFFFE;
/// Sent to a tap that the system switched off by user input.
inline constexpr EventType tapDisabledByUserInput = 0xFFFFFFFF;
} // namespace EventTypeCode

/// The integer fields of an event by their platform numbers.
namespace EventField {
inline constexpr std::uint32_t keyboardEventAutorepeat = 8;
inline constexpr std::uint32_t keyboardEventKeycode = 9;
inline constexpr std::uint32_t keyboardEventKeyboardType = 10;
inline constexpr std::uint32_t eventSourceUserData = 42;
} // namespace EventField

constexpr EventMask eventMaskBit(EventType type) {
    return type < 64 ? EventMask{1} << type : 0;
}

class Event {
public:
    Event(EventType type, EventFlags flags, std::uint64_t timestamp)
        : type_(type), flags_(flags), timestamp_(timestamp) {}

    EventType type() const { return type_; }
    EventFlags flags() const { return flags_; }
    /// Replaces every flag.
    void setFlags(EventFlags flags) { flags_ = flags; }
    /// Host time units since startup; 0 when unknown.
    std::uint64_t timestamp() const { return timestamp_; }
    /// 0 for a field never set.
    std::int64_t integerField(std::uint32_t field) const;
    void setIntegerField(std::uint32_t field, std::int64_t value) { fields_[field] = value; }
    /// What a key event typed on the keyboard's layout, in UTF-8; empty when the event carries
    /// none (an event made by a program from a key code alone).
    const std::string& characters() const { return characters_; }
    void setCharacters(std::string characters) { characters_ = std::move(characters); }

private:
    EventType type_;
    EventFlags flags_;
    std::uint64_t timestamp_;
    std::map<std::uint32_t, std::int64_t> fields_;
    std::string characters_;
};

using EventRef = std::shared_ptr<Event>;

} // namespace kestrova::platform
