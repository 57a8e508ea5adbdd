#pragma once

#include "core/mail/ComposeWindowFacts.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kestrova::SnippetInsert {

/// The Insert Snippet Command's failure toast.
inline constexpr std::string_view failedToast = "Couldn't insert the snippet.";
/// The body went in but the subject could not be written.
inline constexpr std::string_view subjectFailedToast = "Inserted, but couldn't fill in the subject.";
/// The message in the compose window changed between opening the picker and inserting.
inline constexpr std::string_view messageChangedToast = "Snippet not inserted. The message changed.";

/// The compose window's fields that count as being in the message.
const std::set<std::string, std::less<>>& messageFieldIdentifiers();

/// Whether the snippet picker may open: a standard compose window with exactly one editable body,
/// nothing modal open, and focus in the message.
bool shouldOpenPicker(const std::optional<ComposeWindowFacts>& facts);
/// Whether focus is in the message: inside its body, or in one of its address or subject fields.
bool isMessageFocus(std::optional<std::string_view> identifier, bool inBody);

} // namespace kestrova::SnippetInsert
