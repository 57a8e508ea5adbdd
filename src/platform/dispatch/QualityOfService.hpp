#pragma once

namespace kestrova::platform {

/// How urgent a queue's work is, most urgent first.
enum class QualityOfService { userInteractive, userInitiated, standard, utility, background };

} // namespace kestrova::platform
