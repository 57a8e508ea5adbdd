#pragma once

// The general pasteboard port. Main thread only.

#include <string>

namespace kestrova {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    /// Clears the pasteboard and puts `text` on it as plain text, its only content.
    virtual void replaceWithPlainText(const std::string& text) = 0;
};

} // namespace kestrova
