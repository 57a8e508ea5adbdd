#pragma once

// Whether a window of the program's own other than a panel over Mail has the keyboard (Settings, a
// report, an alert). The cards belong to Mail's window and step aside meanwhile, because they float
// above every window and would cover the one being typed in.

#include <functional>

namespace kestrova {

using KeyboardElsewhere = std::function<bool()>;

} // namespace kestrova
