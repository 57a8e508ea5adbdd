/*
 * Rethrows the stored exception so that the handlers can tell its type; `failure` must hold one,
 * never null.
 */
#include "platform/log/ExceptionText.hpp"

namespace kestrova::platform {

std::string exceptionText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

} // namespace kestrova::platform
