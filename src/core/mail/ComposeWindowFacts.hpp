#pragma once

#include "core/mail/SubjectPrefixes.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// What the readers saw of Mail's window in front, as a possible compose window. A reader fills
/// only the fields its question needs; the others keep these defaults.
struct ComposeWindowFacts {
    std::optional<std::string> windowRole{};
    std::optional<std::string> windowSubrole{};
    /// Absent: not examined, or the search was inconclusive.
    std::optional<bool> windowHasMessageList{};
    /// A menu is open or a sheet or popover hangs on the window.
    bool modalUIOpen = false;
    /// Mail's Send item is present, enabled and titled as Mail's Send.
    bool sendItemEnabled = false;
    /// A reply window tied to the message it answers.
    bool isTied = false;
    /// The window's title, which for a compose window is the subject.
    std::optional<std::string> subject{};
    /// Absent while Mail's strings are not loaded.
    std::optional<SubjectPrefixes> subjectPrefixes{};
    bool hasSubjectField = false;
    /// How many editable message bodies the window holds; absent when not counted.
    std::optional<int> editableBodies{};
    /// Keyboard focus is in the message body.
    bool focusInMessage = false;

    bool operator==(const ComposeWindowFacts&) const = default;
};

} // namespace kestrova
