/*
 * Drives Mail's Remind Me sheet through Accessibility calls, from looking up the menu item to
 * seeing the sheet close. Both entry points start with the same look-up of strings and menu item;
 * one only reports its result, the other goes on to press the item, poll for the sheet, write the
 * target into the date and time fields, read them back and press Schedule. Each step after the
 * press relies on the one before, and the deadline is checked between steps. The failure's kind
 * tells how far it came: failed while no sheet has been seen, left open from then on.
 */
#include "engine/mail/SnoozeDialog.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/mail/MailTitle.hpp"
#include "core/snooze/SnoozeCalendar.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/mail/MailMenuBar.hpp"

#include <algorithm>
#include <limits>
#include <unicode/locid.h>

namespace kestrova::SnoozeDialog {
namespace {

using platform::AXElement;
using platform::AXError;
namespace code = platform::AXErrorCode;

/// Messaging time-outs: every read of the menus and the sheet, and the two presses.
constexpr Duration readTimeout = Duration::seconds(0.25);
constexpr Duration itemPressTimeout = Duration::seconds(0.3);
constexpr Duration schedulePressTimeout = Duration::seconds(0.5);

/// The time that must be left before the deadline for a step to start.
constexpr Duration leftToPressItem = Duration::seconds(0.1);
constexpr Duration leftToPressSchedule = Duration::seconds(0.05);
// This is one poll plus the late search margin, 0.05 + 0.1 s, so that after a round's sleep the
// search still has time before its own, earlier end.
constexpr Duration leftToSearchLate = Duration::seconds(0.15);
// Checked before a search and before each candidate sheet. It only decides whether to start: reads
// already begun run until they answer or time out.
constexpr Duration leftPerCandidate = Duration::seconds(0.01);
// Covers the 0.05 s sleep before another attempt and leaves about as much for the reads after it.
constexpr Duration leftToReadAgain = Duration::seconds(0.1);

/// The sheet is waited for this long before only a late look remains.
constexpr Duration firstWindowSpan = Duration::seconds(1.5);
/// A late search stops this long before the deadline.
constexpr Duration lateSearchMargin = Duration::seconds(0.1);
/// The sheet gets this long to close after Schedule.
constexpr Duration closeSpan = Duration::seconds(1.0);
constexpr Duration poll = Duration::seconds(0.05);

// Counts the first attempt, so there are at most two sleeps between read-backs.
constexpr int maxReadBacks = 3;
constexpr int maxChildren = 40;
constexpr int maxParentChildren = 60;

/// A recognised Remind Me sheet.
struct Sheet {
    AXElement element;
    AXElement dateArea;
    AXElement timeArea;
    // May be absent in a recognised sheet: the fields are then still filled, and the sheet is left
    // open at the Schedule step.
    std::optional<AXElement> scheduleButton;
    /// Where the sheet hangs, to see it leave.
    std::optional<AXElement> parent;
};

/// What one search for the sheet found.
struct Search {
    // Set only together with `seen`; the reverse does not hold.
    std::optional<Sheet> sheet;
    /// Whether any sheet was there, recognised or not.
    bool seen = false;
};

/// Mail's Remind Me item and the title of the sheet's Schedule button.
struct Reached {
    AXElement app;
    MailMenuBar::Found item;
    std::string scheduleTitle;
};

Duration left(const platform::Clock& clock, AbsoluteTime deadline) {
    return deadline.since(clock.now());
}

/// Mail's strings, the item and its look-up, or why they cannot be had: `noMenuItem`,
/// `mailLanguageUnknown`, `mailNotResponding` or `menuItemMissing`.
std::variant<Reached, FailureReason> reach(platform::Accessibility& ax, const platform::Clock& clock,
                                           const StringsOf& strings, std::int32_t pid) {
    const std::optional<MailMenuItemSpec>& item = spec(Command::snooze).menuItem;
    if (!item) {
        return FailureReason::noMenuItem;
    }
    // Asked for before the first Accessibility call here, so an unknown language ends the look-up
    // without searching the menus. Missing strings and a missing schedule string are treated
    // alike.
    const std::optional<MailStrings> mailStrings = strings(pid);
    const std::optional<std::string> scheduleTitle =
        mailStrings ? (*mailStrings)[MailString::schedule] : std::nullopt;
    if (!scheduleTitle) {
        return FailureReason::mailLanguageUnknown;
    }
    const AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, readTimeout.inSecondsFloat());
    // The search gets per-message time-outs but no end time, so the caller has to check the time
    // left once it returns.
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(ax, clock, *item, app, readTimeout, AbsoluteTime::never());
    if (std::holds_alternative<MailMenuBar::Failed>(lookup)) {
        return FailureReason::mailNotResponding;
    }
    const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
    if (!found) {
        return FailureReason::menuItemMissing;
    }
    // A disabled item is still returned as found; each caller turns that state into its own
    // result.
    return Reached{app, *found, *scheduleTitle};
}

/// One read with the sheet's time-out; nothing on any failure.
std::optional<platform::AXValue> readValue(platform::Accessibility& ax, const AXElement& element,
                                           const std::string& attribute) {
    ax.setMessagingTimeout(element, readTimeout.inSecondsFloat());
    try {
        return AX::attribute(ax, element, attribute);
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

// A role that cannot be read counts as "not a sheet", so an element that fails to answer is passed
// over in this search and may be found by the next.
bool isSheet(platform::Accessibility& ax, const AXElement& element) {
    const std::optional<platform::AXValue> role = readValue(ax, element, "AXRole");
    const std::string* text = role ? role->as<std::string>() : nullptr;
    return text && *text == "AXSheet";
}

// Lets AXFailure through, unlike `readValue`, because callers draw different conclusions from a
// failed list: no candidates, not recognised, or not known to be gone.
std::vector<AXElement> childrenOf(platform::Accessibility& ax, const AXElement& element, int max,
                                  bool strict) {
    ax.setMessagingTimeout(element, readTimeout.inSecondsFloat());
    return AX::children(ax, element, max, strict);
}

// Recognises a sheet by its direct children: both date-time areas must be there, while the
// Schedule button is optional. Returning nothing is not final, since the caller polls and a sheet
// still being built can pass on a later look.
std::optional<Sheet> recognise(platform::Accessibility& ax, const AXElement& candidate,
                               const std::string& scheduleTitle) {
    std::vector<AXElement> children;
    try {
        children = childrenOf(ax, candidate, maxChildren, false);
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    static const std::vector<std::string> names{"AXRole", "AXIdentifier", "AXTitle"};
    // Both titles go through the same normalisation, so the comparison does not depend on
    // differences it removes.
    const std::string wantedTitle = MailTitle::normalize(scheduleTitle);
    std::optional<AXElement> dateArea;
    std::optional<AXElement> timeArea;
    std::optional<AXElement> scheduleButton;
    // Every child is looked at, so the last one that qualifies for a part wins.
    for (const AXElement& child : children) {
        AXAttributes facts;
        ax.setMessagingTimeout(child, readTimeout.inSecondsFloat());
        try {
            facts = AX::attributes(ax, child, names);
        } catch (const AXFailure&) {
            // One unreadable child does not end the search. If it was one of the two areas, the
            // check after the loop rejects the sheet.
            continue;
        }
        const std::optional<std::string> role = facts.string("AXRole");
        const std::optional<std::string> identifier = facts.string("AXIdentifier");
        const std::optional<std::string> title = facts.string("AXTitle");
        // The two areas are told apart by fixed identifiers, whatever Mail's language; the button
        // is matched by its title in that language.
        if (role == "AXDateTimeArea" && identifier == "Mail.datePicker.stepper") {
            dateArea = child;
        } else if (role == "AXDateTimeArea" && identifier == "Mail.timePicker.stepper") {
            timeArea = child;
        } else if (role == "AXButton" && title && MailTitle::normalize(*title) == wantedTitle) {
            scheduleButton = child;
        }
    }
    if (!dateArea || !timeArea) {
        return std::nullopt;
    }
    // The parent is read now, while the sheet is there to answer. If that fails, closing can only
    // be noticed by the sheet's element becoming invalid.
    return Sheet{candidate, *dateArea, *timeArea, scheduleButton,
                 AX::element(readValue(ax, candidate, "AXParent"))};
}

/// The focused window when it is a sheet, else its children that are.
std::vector<AXElement> candidates(platform::Accessibility& ax, const AXElement& window) {
    if (isSheet(ax, window)) {
        return {window};
    }
    std::vector<AXElement> children;
    try {
        children = childrenOf(ax, window, maxChildren, false);
    } catch (const AXFailure&) {
        return {};
    }
    std::erase_if(children, [&ax](const AXElement& child) { return !isSheet(ax, child); });
    return children;
}

Search findSheet(platform::Accessibility& ax, const platform::Clock& clock, const AXElement& app,
                 const std::string& scheduleTitle, AbsoluteTime deadline) {
    // Returns with `seen` false here and on the failures below: nothing was looked at, which says
    // nothing about whether a sheet is open.
    if (left(clock, deadline) <= leftPerCandidate) {
        return {};
    }
    std::optional<AXElement> window;
    try {
        window = AX::element(AX::attribute(ax, app, "AXFocusedWindow"));
    } catch (const AXFailure&) {
        return {};
    }
    if (!window) {
        return {};
    }
    const std::vector<AXElement> sheets = candidates(ax, *window);
    for (const AXElement& candidate : sheets) {
        // Leaving early keeps `seen` true in the final return, as the sheets were found even
        // though not all were examined.
        if (left(clock, deadline) <= leftPerCandidate) {
            break;
        }
        if (std::optional<Sheet> sheet = recognise(ax, candidate, scheduleTitle)) {
            return {std::move(sheet), true};
        }
    }
    return {std::nullopt, !sheets.empty()};
}

/// Looks for the sheet for 1.5 s, then only to see whether one shows up late: a late sheet is
/// left alone, since the user may already be at it.
std::variant<Sheet, Outcome> awaitSheet(platform::Accessibility& ax, platform::Clock& clock,
                                        const Reached& mail, AbsoluteTime deadline) {
    // With 4 s left the first span ends after 1.5 s; with 1 s left it ends at the deadline.
    const AbsoluteTime windowEnd = std::min(clock.now() + firstWindowSpan, deadline);
    bool seen = false;
    while (true) {
        Search search = findSheet(ax, clock, mail.app, mail.scheduleTitle, windowEnd);
        if (search.sheet) {
            return std::move(*search.sheet);
        }
        // Stays true once set, so a sheet seen in any round makes the result "left open", even if
        // a later search finds none.
        seen = seen || search.seen;
        // Stops when the next sleep would reach the end: at 1.46 s of 1.5 s, 1.46 + 0.05 is past
        // it, so no further round starts.
        if (clock.now() + poll >= windowEnd) {
            break;
        }
        clock.sleep(poll.inSeconds());
    }
    if (seen) {
        return Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized);
    }
    // Reached only when no sheet was seen so far. With a deadline 3 s after the start, rounds
    // begin until about 2.85 s and each search ends by 2.9 s.
    while (left(clock, deadline) > leftToSearchLate) {
        clock.sleep(poll.inSeconds());
        if (findSheet(ax, clock, mail.app, mail.scheduleTitle, deadline - lateSearchMargin).seen) {
            return Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized);
        }
    }
    return Outcome::failed(FailureReason::snoozeDialogDidNotOpen);
}

/// Writes `target` into one field; the reason to leave the sheet open when that fails.
std::optional<FailureReason> fill(platform::Accessibility& ax, const AXElement& field, double target) {
    ax.setMessagingTimeout(field, readTimeout.inSecondsFloat());
    std::optional<platform::AXValue> value;
    try {
        // Settability and the current value are checked before writing, so a field that is
        // read-only or holds something other than a date is never written to.
        if (!AX::isSettable(ax, field, "AXValue")) {
            return FailureReason::snoozeDialogNotRecognized;
        }
        value = AX::attribute(ax, field, "AXValue");
    } catch (const AXFailure&) {
        return FailureReason::snoozeDialogNotRecognized;
    }
    if (!value) {
        return FailureReason::snoozeDialogNotRecognized;
    }
    if (!value->is<platform::AXDate>()) {
        return FailureReason::snoozeUnexpectedValue;
    }
    // Only plain success counts here. "Cannot complete", accepted for the presses, is a refusal
    // for a write.
    if (ax.setAttributeValue(field, "AXValue", platform::AXDate{target}) != code::success) {
        return FailureReason::snoozeDialogNotRecognized;
    }
    return std::nullopt;
}

// The target and the fields' values are all converted here with the pick's calendar, so the
// read-back compares like with like.
std::optional<WallTime> wallTime(const icu::Calendar& calendar, double moment) {
    return SnoozeCalendar::wallTime(SnoozeClock(moment, calendar, icu::Locale::getRoot()), moment);
}

// Nothing when the read fails, the value is not a date or the conversion gives no result; the
// read-back treats these as an attempt that did not match.
std::optional<WallTime> dateIn(platform::Accessibility& ax, const AXElement& field,
                               const icu::Calendar& calendar) {
    const std::optional<platform::AXValue> value = readValue(ax, field, "AXValue");
    const auto* date = value ? value->as<platform::AXDate>() : nullptr;
    return date ? wallTime(calendar, date->secondsSince1970) : std::nullopt;
}

/// Whether the date field shows the target's day and the time field its hour and minute, as the
/// pick's calendar tells them.
bool readBackMatches(platform::Accessibility& ax, platform::Clock& clock, const Sheet& sheet, double target,
                     const icu::Calendar& calendar, AbsoluteTime deadline) {
    const std::optional<WallTime> wanted = wallTime(calendar, target);
    if (!wanted) {
        return false;
    }
    // For a target of Tuesday 08:00:30, the date field must give Tuesday and the time field hour
    // 8, minute 0. Seconds are not compared, nor are the date field's time and the time field's
    // day. Later attempts give Mail time to show what was written.
    for (int attempt = 0; attempt < maxReadBacks; ++attempt) {
        if (attempt > 0) {
            if (left(clock, deadline) <= leftToReadAgain) {
                return false;
            }
            clock.sleep(poll.inSeconds());
        }
        const std::optional<WallTime> day = dateIn(ax, sheet.dateArea, calendar);
        if (!day) {
            continue;
        }
        const std::optional<WallTime> time = dateIn(ax, sheet.timeArea, calendar);
        if (time && day->day == wanted->day && time->hour == wanted->hour && time->minute == wanted->minute) {
            return true;
        }
    }
    return false;
}

// Reads the raw error code, since only an invalid element proves the sheet is gone; a time-out or
// another error may just mean that Mail is busy.
bool isGone(platform::Accessibility& ax, const AXElement& sheet) {
    ax.setMessagingTimeout(sheet, readTimeout.inSecondsFloat());
    return ax.copyAttributeValue(sheet, "AXRole").error == code::invalidUIElement;
}

// Second sign of closing, for a sheet element that still answers after leaving the window. Without
// a parent, or when its children cannot be read, the answer is false: absence has to be shown, not
// assumed.
bool leftItsParent(platform::Accessibility& ax, const Sheet& sheet) {
    if (!sheet.parent) {
        return false;
    }
    try {
        const std::vector<AXElement> children = childrenOf(ax, *sheet.parent, maxParentChildren, true);
        return std::ranges::find(children, sheet.element) == children.end();
    } catch (const AXFailure&) {
        return false;
    }
}

bool waitUntilGone(platform::Accessibility& ax, platform::Clock& clock, const Sheet& sheet,
                   AbsoluteTime deadline) {
    if (isGone(ax, sheet.element)) {
        return true;
    }
    while (true) {
        if (leftItsParent(ax, sheet)) {
            return true;
        }
        // Gives up rather than sleep past the end, after both signs have been checked at least
        // once.
        if (clock.now() + poll >= deadline) {
            return false;
        }
        clock.sleep(poll.inSeconds());
        if (isGone(ax, sheet.element)) {
            return true;
        }
    }
}

// True only for an explicit false. A missing or unreadable state does not block the press, whose
// own result then decides.
bool reportsDisabled(platform::Accessibility& ax, const AXElement& button) {
    ax.setMessagingTimeout(button, readTimeout.inSecondsFloat());
    try {
        return AX::attributes(ax, button, {"AXEnabled"}).boolean("AXEnabled") == false;
    } catch (const AXFailure&) {
        return false;
    }
}

/// Success, or "cannot complete" from an application busy carrying the press out.
bool pressed(AXError error) {
    return error == code::success || error == code::cannotComplete;
}

/// Presses Schedule and waits for the sheet to go.
Outcome schedule(platform::Accessibility& ax, platform::Clock& clock, const Sheet& sheet,
                 AbsoluteTime deadline) {
    const Outcome leftOpen = Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized);
    // The order matters: the button must exist before it is dereferenced, and the time is checked
    // before spending a read on its state.
    if (!sheet.scheduleButton || left(clock, deadline) <= leftToPressSchedule ||
        reportsDisabled(ax, *sheet.scheduleButton)) {
        return leftOpen;
    }
    ax.setMessagingTimeout(*sheet.scheduleButton, schedulePressTimeout.inSecondsFloat());
    if (!pressed(ax.performAction(*sheet.scheduleButton, "AXPress"))) {
        return leftOpen;
    }
    const AbsoluteTime closeBy = std::min(clock.now() + closeSpan, deadline);
    // An accepted press is not enough for success, as it may have been only "cannot complete"; the
    // sheet must be seen to go within 1 s or by the deadline, whichever is first.
    return waitUntilGone(ax, clock, sheet, closeBy) ? Outcome::scheduled() : leftOpen;
}

} // namespace

Availability availability(platform::Accessibility& ax, const platform::Clock& clock, const StringsOf& strings,
                          std::int32_t pid) {
    const std::variant<Reached, FailureReason> reached = reach(ax, clock, strings, pid);
    if (const auto* mail = std::get_if<Reached>(&reached)) {
        // An item whose enabled state is unknown counts as available; only an explicit false
        // disables it.
        return mail->item.enabled == false ? Availability::itemDisabled : Availability::available;
    }
    const FailureReason reason = std::get<FailureReason>(reached);
    if (reason == FailureReason::mailLanguageUnknown) {
        return Availability::stringsMissing;
    }
    // Every other reason the search ends with means that Mail's menus lack the item.
    return reason == FailureReason::mailNotResponding ? Availability::notResponding
                                                      : Availability::itemMissing;
}

Outcome apply(platform::Accessibility& ax, platform::Clock& clock, const StringsOf& strings,
              std::optional<double> target, std::int32_t pid, const icu::Calendar& calendar,
              AbsoluteTime deadline) {
    const std::variant<Reached, FailureReason> reached = reach(ax, clock, strings, pid);
    if (const auto* reason = std::get_if<FailureReason>(&reached)) {
        return Outcome::failed(*reason);
    }
    const Reached& mail = std::get<Reached>(reached);
    if (mail.item.enabled == false) {
        return Outcome::failed(FailureReason::nothingSelected);
    }
    // Last exit before Mail is changed: with 0.1 s or less left, the item is not pressed and no
    // sheet opens.
    if (left(clock, deadline) <= leftToPressItem) {
        return Outcome::failed(FailureReason::timedOut);
    }
    ax.setMessagingTimeout(mail.item.element, itemPressTimeout.inSecondsFloat());
    if (!pressed(ax.performAction(mail.item.element, "AXPress"))) {
        return Outcome::failed(FailureReason::menuPressFailed);
    }
    // Returns right after the press, without checking that a sheet came up.
    if (!target) {
        return Outcome::sheetOpened();
    }
    std::variant<Sheet, Outcome> awaited = awaitSheet(ax, clock, mail, deadline);
    if (const auto* outcome = std::get_if<Outcome>(&awaited)) {
        return *outcome;
    }
    const Sheet& sheet = std::get<Sheet>(awaited);
    // Both fields get the whole moment, day and time together. The first refusal stops the loop,
    // so if the date field refuses, the time field stays untouched.
    for (const AXElement& field : {sheet.dateArea, sheet.timeArea}) {
        if (const std::optional<FailureReason> refused = fill(ax, field, *target)) {
            return Outcome::leftOpen(*refused);
        }
    }
    // Must come before Schedule: a successful write does not prove that the field took the value,
    // and pressing on could snooze the message to another time.
    if (!readBackMatches(ax, clock, sheet, *target, calendar, deadline)) {
        return Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized);
    }
    return schedule(ax, clock, sheet, deadline);
}

} // namespace kestrova::SnoozeDialog
