#pragma once

#include "core/mail/MailStrings.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// The reply and forward markers that may start a subject, each folded, none empty, no two equal,
/// in the order they are tried.
struct SubjectPrefixes {
    /// Tried after Mail's own two prefixes.
    static constexpr std::array<std::string_view, 3> standard{"Re:", "Fwd:", "Fw:"};

    std::vector<std::string> prefixes;

    SubjectPrefixes() = default;
    /// Mail's reply and forward prefixes in Mail's language, then the standard ones.
    SubjectPrefixes(std::string_view reply, std::string_view forward);

    /// From Mail's own reply and forward prefixes; nothing when either is missing or folds to
    /// nothing.
    static std::optional<SubjectPrefixes> fromMailStrings(const MailStrings& strings);
    /// Where Mail's strings are not at hand: "Re:", "Fwd:", "Fw:".
    static const SubjectPrefixes& fallback();

    /// Drops bidirectional marks, turns each run of white space into one space, drops white space
    /// at the start and spaces and tabs at the end. Case is kept.
    static std::string fold(std::string_view subject);

    /// Whether the folded subject starts with one of the prefixes, whatever their case.
    bool hasPrefix(const std::optional<std::string>& subject) const;
    /// The folded subject without the prefixes it starts with, however many and in whatever
    /// order ("Fwd: RE:  Re:Lunch" gives "Lunch").
    std::string strip(std::string_view subject) const;

    bool operator==(const SubjectPrefixes&) const = default;
};

} // namespace kestrova
