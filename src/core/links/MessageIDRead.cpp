/*
 * Maps a failed script's error number to an outcome; both denial numbers share one result.
 */
#include "core/links/MessageIDRead.hpp"

namespace kestrova {

MessageIDRead MessageIDRead::forAppleScriptError(int number) {
    switch (number) {
    case -1743:
    case -1744:
        return automationDenied();
    case -600:
        return mailNotRunning();
    default:
        return failed();
    }
}

} // namespace kestrova
