/*
 * Looks fields up with `find`, so reading an unset one adds no entry.
 */
#include "platform/events/Event.hpp"

namespace kestrova::platform {

std::int64_t Event::integerField(std::uint32_t field) const {
    const auto found = fields_.find(field);
    return found == fields_.end() ? 0 : found->second;
}

} // namespace kestrova::platform
