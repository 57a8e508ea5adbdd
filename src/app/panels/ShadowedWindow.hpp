#pragma once

namespace kestrova {

/// A floating window whose shadow follows what it shows.
class ShadowedWindow {
public:
    virtual ~ShadowedWindow() = default;

    virtual bool hasShadow() const = 0;
    /// Recomputes the shadow from what the window shows now.
    virtual void invalidateShadow() = 0;
};

} // namespace kestrova
