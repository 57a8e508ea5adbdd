#pragma once

#include <map>
#include <optional>
#include <string>

namespace kestrova {

/// The date order of Mail's message list, as far as it could be read.
enum class DateSort { newestFirst, oldestFirst };

/// The date order from the checkmarks of Mail's View › Sort By items, keyed by identifier; nothing
/// when the list is not sorted by a date or its direction is unclear. A missing item counts as
/// unchecked.
std::optional<DateSort> dateSort(const std::map<std::string, bool>& marks);

} // namespace kestrova
