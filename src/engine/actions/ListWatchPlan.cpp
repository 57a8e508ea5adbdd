#include "engine/actions/ListWatchPlan.hpp"

namespace kestrova {

bool ListWatchPlan::removesSelection() const {
    const CommandSpec& commandSpec = spec(command);
    return commandSpec.appliesAfterArchive(effectSettings) ||
           (inboxZeroMode && commandSpec.takesSelectionOutOfList(effectSettings));
}

} // namespace kestrova
