#pragma once

#include <utility>
#include <variant>

namespace kestrova {

/// The answer of a key recording to one press: finished with what the key makes (`Payload`), still
/// recording (a prefix waits for its second key, or the key was refused), or cancelled.
template <typename Payload> struct [[nodiscard]] RecordingStep {
    struct Finished {
        Payload payload;
        bool operator==(const Finished&) const = default;
    };
    struct Recording {
        bool operator==(const Recording&) const = default;
    };
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    using Value = std::variant<Finished, Recording, Cancelled>;

    Value value;

    static RecordingStep finished(Payload payload) { return {Finished{std::move(payload)}}; }
    static RecordingStep recording() { return {Recording{}}; }
    static RecordingStep cancelled() { return {Cancelled{}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const RecordingStep&) const = default;
};

} // namespace kestrova
