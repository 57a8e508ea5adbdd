#pragma once

// Snooze through Mail's own Remind Me sheet: whether its menu item can be used now, and the
// operation that fills the sheet once the user picked a time.

#include "core/commands/FailureReason.hpp"
#include "core/mail/MailStrings.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <unicode/calendar.h>
#include <utility>
#include <variant>

namespace kestrova::SnoozeDialog {

/// Whether Mail's Remind Me item can be used now.
enum class Availability {
    available,
    /// The item is there but not enabled: nothing is selected.
    itemDisabled,
    /// The snooze Command names no menu item, or Mail's menus lack it.
    itemMissing,
    /// Mail's strings for the process, or their schedule string, are not known.
    stringsMissing,
    /// Mail did not answer the menu search.
    notResponding,
};

/// How applying a snooze ended.
struct [[nodiscard]] Outcome {
    /// The date was written, read back, scheduled and the sheet closed.
    struct Scheduled {
        bool operator==(const Scheduled&) const = default;
    };
    /// No target: the item was pressed and the user finishes in Mail's sheet.
    struct SheetOpened {
        bool operator==(const SheetOpened&) const = default;
    };
    /// Failed before any Remind Me sheet was seen.
    struct Failed {
        FailureReason reason;
        bool operator==(const Failed&) const = default;
    };
    /// A Remind Me sheet was seen and is left open for the user to complete.
    struct LeftOpen {
        FailureReason reason;
        bool operator==(const LeftOpen&) const = default;
    };

    std::variant<Scheduled, SheetOpened, Failed, LeftOpen> value;

    static Outcome scheduled() { return {Scheduled{}}; }
    static Outcome sheetOpened() { return {SheetOpened{}}; }
    static Outcome failed(FailureReason reason) { return {Failed{reason}}; }
    static Outcome leftOpen(FailureReason reason) { return {LeftOpen{reason}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const Outcome&) const = default;
};

/// Mail's calibrated strings for a Mail process, or nothing when its language is not known.
using StringsOf = std::function<std::optional<MailStrings>(std::int32_t pid)>;

/// Fills Mail's Remind Me sheet with a picked time and schedules it.
class Applying {
public:
    virtual ~Applying() = default;
    /// `target` in seconds since 1970, absent to only open the sheet for the user; `deadline` on
    /// the clock port. Blocks its thread with short sleeps until done.
    virtual Outcome apply(std::optional<double> target, std::int32_t pid, const icu::Calendar& calendar,
                          AbsoluteTime deadline) = 0;
};

/// Whether Mail's Remind Me item can be used now, from one menu search with 0.25 s time-outs.
Availability availability(platform::Accessibility& ax, const platform::Clock& clock, const StringsOf& strings,
                          std::int32_t pid);

/// Presses Mail's Remind Me item; given a target, finds and recognises the sheet it opens, writes
/// the target into its date and time fields, reads them back in `calendar`, presses Schedule and
/// waits for the sheet to go. A sheet seen is never closed or cancelled: what cannot be finished
/// is left for the user. Every wait ends by `deadline`.
Outcome apply(platform::Accessibility& ax, platform::Clock& clock, const StringsOf& strings,
              std::optional<double> target, std::int32_t pid, const icu::Calendar& calendar,
              AbsoluteTime deadline);

/// `apply` over the Accessibility port, the clock and Mail's strings, which must outlive it.
class RemindMeSheet final : public Applying {
public:
    RemindMeSheet(platform::Accessibility& ax, platform::Clock& clock, StringsOf strings)
        : ax_(ax), clock_(clock), strings_(std::move(strings)) {}

    Outcome apply(std::optional<double> target, std::int32_t pid, const icu::Calendar& calendar,
                  AbsoluteTime deadline) override {
        return SnoozeDialog::apply(ax_, clock_, strings_, target, pid, calendar, deadline);
    }

private:
    platform::Accessibility& ax_;
    platform::Clock& clock_;
    StringsOf strings_;
};

} // namespace kestrova::SnoozeDialog
