/*
 * Reads a sync stamp out of a stored property list.
 */
#include "core/filing/SyncStamp.hpp"

namespace kestrova {

std::optional<SyncStamp> SyncStamp::fromPropertyList(const PropertyList& record) {
    const PropertyList* at = record.find("at");
    const PropertyList* by = record.find("by");
    const std::optional<double> time = at ? at->finiteNumber() : std::nullopt;
    // Tests that a time is present, so a time of 0 passes.
    if (!time || !by || !by->string()) {
        return std::nullopt;
    }
    return SyncStamp{*time, *by->string()};
}

} // namespace kestrova
