#pragma once

#include "app/onboarding/MailSnapshot.hpp"

#include <functional>

namespace kestrova {

/// Looks at Mail's window and reports each change, as the application delegate uses it.
class MailWatcher {
public:
    virtual ~MailWatcher() = default;

    virtual void setOnChange(std::function<void(const MailSnapshot&)> onChange) = 0;
    virtual void start() = 0;
    /// The last state reported; not frontmost and without a frame until the first change.
    virtual MailSnapshot snapshot() const = 0;
};

} // namespace kestrova
