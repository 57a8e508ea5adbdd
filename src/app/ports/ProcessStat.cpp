#include "app/ports/ProcessStat.hpp"

#include <charconv>

namespace kestrova::ProcessStat {

namespace {

/// The state is the third field and the start time the 22nd; both follow the name, the second.
constexpr int startTimeAfterState = 19;

bool isLetter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

/// The next field of `rest`, which starts with the space before it; nothing when there is none.
std::optional<std::string_view> nextField(std::string_view& rest) {
    if (rest.size() < 2 || rest.front() != ' ') {
        return std::nullopt;
    }
    rest.remove_prefix(1);
    const std::size_t end = rest.find_first_of(" \n");
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(field.size());
    return field.empty() ? std::nullopt : std::optional(field);
}

} // namespace

std::optional<Status> read(std::string_view line) {
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(close + 1);
    const std::optional<std::string_view> state = nextField(rest);
    if (!state || state->size() != 1 || !isLetter(state->front())) {
        return std::nullopt;
    }
    std::optional<std::string_view> field;
    for (int skipped = 0; skipped < startTimeAfterState; ++skipped) {
        if (!(field = nextField(rest))) {
            return std::nullopt;
        }
    }
    Status status{.state = state->front()};
    const char* end = field->data() + field->size();
    const auto [stopped, error] = std::from_chars(field->data(), end, status.startTime);
    if (field->front() < '0' || field->front() > '9' || error != std::errc() || stopped != end) {
        return std::nullopt;
    }
    return status;
}

} // namespace kestrova::ProcessStat
