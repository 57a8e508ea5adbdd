#pragma once

// What the coach card needs of its card window: views built for a content and measured.

#include "app/onboarding/CoachContent.hpp"
#include "app/panels/CardWindow.hpp"

#include <functional>

namespace kestrova {

class CoachCardView : public virtual CardWindow {
public:
    /// What the card's buttons do.
    struct Actions {
        std::function<void()> skip;
        std::function<void()> notNow;
        std::function<void()> startAtLogin;
    };

    virtual void setActions(Actions actions) = 0;
    /// Replaces the card's views with those of `content`; the login question brings the updates
    /// checkbox, on at first.
    virtual void rebuild(const CoachContent& content) = 0;
    /// Lays the card out and answers the height it needs at its fixed width.
    virtual double fittingHeight() = 0;
    /// Whether the updates checkbox exists and is on.
    virtual bool installsUpdates() const = 0;
};

} // namespace kestrova
