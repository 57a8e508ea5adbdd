#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// The lowercased addresses and display names found in a reply's To and Cc fields, to tell whether
/// the reply goes to a message's sender.
struct Recipients {
    std::set<std::string> names;

    /// From the fields' texts, in which a token may stand as U+FFFC, and the tokens' own texts.
    Recipients(const std::vector<std::string>& fields, const std::vector<std::string>& tokens);

    /// A name as it is compared: folded like a subject, without the quotes and spaces around it,
    /// lowercased; nothing when nothing is left.
    static std::optional<std::string> fold(std::string_view text);

    bool contains(std::string_view sender) const;

    bool operator==(const Recipients&) const = default;
};

} // namespace kestrova
