/*
 * Attaches setters and actions to the simulated accessibility nodes of Mail's windows and turns
 * what is written to them into changes of the mail model. The facade's preparer hands each state
 * to Core::install, which walks the windows and equips nodes not seen before. When a handler
 * fires, it checks the value, answers with an error code, and either changes the model at once or
 * passes the change to later, which queues it with the delay set for that kind of write. Queued
 * work looks its window up again or passes the model an id, because the state may have moved on
 * meanwhile.
 */
#include "sim/mail/MailWrites.hpp"

#include "core/mail/MailStrings.hpp"
#include "core/support/RawValues.hpp"
#include "sim/mail/HandlerGate.hpp"
#include "sim/mail/MailTree.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace kestrova::sim {

namespace {

namespace code = platform::AXErrorCode;
using platform::AXError;
using platform::AXValue;

/// Seconds since midnight, UTC: the sheet tells days and times of day apart in UTC.
double timeOfDay(double date) {
    constexpr double day = 86400;
    // Rounding down rather than towards zero keeps the result within the day for dates before the
    // reference date: -3600 gives -3600 + 86400 = 82800, which is 23:00.
    return date - std::floor(date / day) * day;
}

/// What the sheet shows once `written` went into one of its fields while it showed `shown`: the
/// date field takes the day and keeps the time, the time field takes the time as `minute` says and
/// keeps the day.
double afterWrite(bool timeField, double written, double shown, MailRemindMeSheet::Minute minute) {
    if (!timeField) {
        // The written day's midnight plus the shown time of day. Writing 176400 (day 2, 01:00)
        // over a shown time of 02:00 gives 172800 + 7200 = 180000, day 2 at 02:00.
        return written - timeOfDay(written) + timeOfDay(shown);
    }
    constexpr double fiveMinutes = 300;
    constexpr double hour = 3600;
    double time = timeOfDay(written);
    if (minute == MailRemindMeSheet::Minute::roundedToFive) {
        // Goes to the nearest five minutes and drops the seconds: 10:07:40 is 36460 seconds,
        // 121.53 steps of 300, so it becomes 122 steps, 36600, which is 10:10.
        time = std::round(time / fiveMinutes) * fiveMinutes;
    } else if (minute == MailRemindMeSheet::Minute::refused) {
        // Only the hour is taken from the written time; minutes and seconds stay as shown. Writing
        // 14:20 over 09:45 gives 51600 + 2700 - 1200 = 53100, which is 14:45.
        time += std::fmod(timeOfDay(shown), hour) - std::fmod(time, hour);
    }
    return shown - timeOfDay(shown) + time;
}

/// What choosing a sidebar row shows: a mailbox, and the row itself when it is not the mailbox's
/// own row under its account.
struct SidebarChoice {
    MailboxPath mailbox;
    std::optional<MailboxPath> row;
};

/// The sidebar rows that show a mailbox, by key: the favourites, the smart mailboxes and every
/// account's mailboxes.
void addSidebarMailboxes(std::map<std::string, SidebarChoice>& rows, const std::string& window,
                         const MailboxPath& parent, const std::vector<MailMailbox>& mailboxes) {
    for (const MailMailbox& mailbox : mailboxes) {
        // Each mailbox extends its own copy of the parent path, so siblings do not pick up each
        // other's names. The recursion then passes that path down, giving nested mailboxes the
        // full path from the account.
        MailboxPath path = parent;
        path.push_back(mailbox.name);
        rows[window + "/side" + MailTree::pathKey(path)] = {path, std::nullopt};
        addSidebarMailboxes(rows, window, path, mailbox.children);
    }
}

std::map<std::string, SidebarChoice> sidebarMailboxes(const MailState& state, MailWindowId id) {
    std::map<std::string, SidebarChoice> rows;
    const std::string window = MailTree::windowKey(id);
    for (const MailFavorite& favorite : state.favorites) {
        const MailboxPath row = favorite.sidebarPath(state.language);
        // A favourite's row path differs from the path of the mailbox it stands for, so both are
        // kept. That lets the viewer tell a mailbox chosen among the favourites from the same
        // mailbox chosen under its account.
        rows[window + "/side" + MailTree::pathKey(row)] = {favorite.mailbox, row};
        for (const MailSidebarMailbox& below : state.mailboxesBelow(favorite)) {
            MailboxPath belowRow = row;
            belowRow.push_back(below.title);
            rows[window + "/side" + MailTree::pathKey(belowRow)] = {below.mailbox, belowRow};
        }
    }
    for (const std::string& name : state.smartMailboxes) {
        const MailboxPath row = smartMailboxPath(name);
        // A smart mailbox has no row under an account, so its one path serves as both the mailbox
        // and the row.
        rows[window + "/side" + MailTree::pathKey(row)] = {row, row};
    }
    for (const MailAccount& account : state.accounts) {
        addSidebarMailboxes(rows, window, {account.name}, account.mailboxes);
    }
    return rows;
}

/// The sidebar rows that can open, by key: the accounts, every mailbox with mailboxes below, and
/// a favourite with mailboxes below.
std::map<std::string, MailboxPath> disclosableRows(const MailState& state, MailWindowId id) {
    std::map<std::string, MailboxPath> rows;
    const std::string window = MailTree::windowKey(id);
    for (const MailFavorite& favorite : state.favorites) {
        if (!state.mailboxesBelow(favorite).empty()) {
            const MailboxPath row = favorite.sidebarPath(state.language);
            rows[window + "/side" + MailTree::pathKey(row)] = row;
        }
    }
    // The lambda calls itself for each child, which needs a named std::function captured by
    // reference. It is used only inside this function, while that name is still alive.
    const std::function<void(const MailboxPath&, const std::vector<MailMailbox>&)> addParents =
        [&](const MailboxPath& path, const std::vector<MailMailbox>& children) {
            // A path without children ends the descent and gets no entry, so neither a leaf
            // mailbox nor an account without mailboxes becomes disclosable.
            if (children.empty()) {
                return;
            }
            rows[window + "/side" + MailTree::pathKey(path)] = path;
            for (const MailMailbox& child : children) {
                MailboxPath childPath = path;
                childPath.push_back(child.name);
                addParents(childPath, child.children);
            }
        };
    for (const MailAccount& account : state.accounts) {
        addParents({account.name}, account.mailboxes);
    }
    return rows;
}

// A value that is not a boolean counts as not true, so the setters that use this refuse a wrong
// type and a plain false alike.
bool isTrue(const AXValue& value) {
    const bool* flag = value.as<bool>();
    return flag && *flag;
}

} // namespace

// Holds everything the handlers need. The handlers and the queued work capture a weak handle from
// gated() and lock it on every call, so none of them keeps the core alive, and each has to cope
// with it being gone.
struct MailWrites::Core : Gated<Core> {
    using Work = std::function<void(Core&)>;

    SimulatedMail& mail;
    FakeAX& fake;
    MailWriteTimes times;
    // Delayed changes all go through this one serial queue, so two of them do not run at the same
    // time.
    std::shared_ptr<platform::SerialQueue> queue;
    // Guards the two sets below, and is held only while a node id is recorded, not while handlers
    // are attached or run.
    std::mutex mutex;
    std::set<FakeAXNodeId> writable;
    /// Sidebar rows are also chosen by their selection, so their disclosure is set up apart.
    std::set<FakeAXNodeId> disclosing;

    Core(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch, MailWriteTimes times)
        : mail(mail), fake(fake), times(times),
          queue(dispatch.makeSerialQueue("Mail", platform::QualityOfService::userInitiated)) {}

    // An unset delay drops the work without telling the caller. The write has still been answered
    // with success by then, which is how a Mail that accepts a write but does not follow it is
    // simulated.
    void later(MailWriteTimes::Delay delay, Work work) {
        if (!delay) {
            return;
        }
        queue->asyncAfter(Duration::seconds(*delay), [weak = gated(), work = std::move(work)] {
            if (const auto self = weak.lock()) {
                work(*self);
            }
        });
    }

    /// Sets up a node the first time it is shown; later syncs keep what it was given.
    std::optional<FakeAXNodeId> fresh(const std::string& key) { return freshIn(key, writable); }

    // Returns the node only the first time its id enters the given set; a node that does not exist
    // and one already set up both give nothing. The id is recorded before any handler is attached,
    // so a caller must attach everything belonging to that set in the same pass. An element that
    // comes back under a new node id is set up again.
    std::optional<FakeAXNodeId> freshIn(const std::string& key, std::set<FakeAXNodeId>& installed) {
        const auto node = mail.facade().node(key);
        if (!node) {
            return std::nullopt;
        }
        std::lock_guard lock(mutex);
        return installed.insert(*node).second ? node : std::nullopt;
    }

    using Write = std::function<AXError(Core&, const AXValue&)>;

    // Wraps a write so that it runs with a live core. Once the core is gone the write answers
    // failure, unlike a value of the wrong kind, which the write itself answers with
    // illegalArgument.
    void setter(FakeAXNodeId node, const std::string& name, Write write) {
        fake.setSetter(node, name, [weak = gated(), write = std::move(write)](const AXValue& value) {
            const auto self = weak.lock();
            return self ? write(*self, value) : code::failure;
        });
    }

    // Called for every state the facade prepares, so it must be cheap to repeat and harmless for
    // nodes already equipped. It ensures that windows, rows and sheets that appear later get their
    // handlers too.
    void install(const MailState& state) {
        for (const MailWindow& window : state.windows) {
            installWindow(window.id);
            if (window.overlay == MailOverlay::remindMe) {
                installRemindMe(window.id);
            }
            if (const auto* viewer = std::get_if<MailViewer>(&window.content)) {
                installViewer(state, window.id, *viewer);
            } else if (const auto* shown = std::get_if<MailMessageView>(&window.content)) {
                installPane(window.id, shown->messageId);
            }
        }
    }

    void installWindow(MailWindowId id) {
        const auto node = fresh(MailTree::windowKey(id));
        if (!node) {
            return;
        }
        // Shared by AXRaise and AXMain, so both bring the window to the front in the same way and
        // after the same windowOrder delay.
        const auto raise = [id](Core& self) { self.mail.model().bringToFront(id); };
        fake.setAction(*node, "AXRaise", [weak = gated(), raise] {
            if (const auto self = weak.lock()) {
                self->later(self->times.windowOrder, raise);
            }
            return code::success;
        });
        setter(*node, "AXMain", [raise](Core& self, const AXValue& value) {
            if (!isTrue(value)) {
                return code::illegalArgument;
            }
            self.later(self.times.windowOrder, raise);
            return code::success;
        });
    }

    void installViewer(const MailState& state, MailWindowId id, const MailViewer& viewer) {
        const std::string window = MailTree::windowKey(id);
        if (const auto list = fresh(window + "/list")) {
            setter(*list, "AXFocused", [id](Core& self, const AXValue& value) {
                if (!isTrue(value)) {
                    return code::illegalArgument;
                }
                self.later(self.times.listFocus,
                           [id](Core& again) { again.mail.model().focus(id, MailWindowFocus::messageList); });
                return code::success;
            });
            setter(*list, "AXSelectedRows",
                   [id](Core& self, const AXValue& value) { return self.selectRows(id, value); });
        }
        for (const MailMessage* message : state.rowsOf(viewer)) {
            // The message id is copied into the action because the message pointer belongs to the
            // state passed to this call, while the action may run long after it.
            if (const auto row = fresh(window + "/row/" + message->messageId)) {
                // Mail scrolls before it answers, so whoever asked reads the row where it now is.
                fake.setAction(*row, "AXScrollToVisible",
                               [weak = gated(), id, messageId = message->messageId] {
                                   const auto self = weak.lock();
                                   if (!self) {
                                       return code::failure;
                                   }
                                   self->mail.model().change([&](MailState& state) {
                                       MailTree::scrollRowIntoView(state, id, messageId);
                                   });
                                   return code::success;
                               });
            }
        }
        if (const auto outline = fresh(window + "/sidebar")) {
            setter(*outline, "AXSelectedRows", [id](Core& self, const AXValue& value) {
                const auto* rows = value.as<AXValue::Array>();
                // Exactly one row must be written. An empty array, two rows or an entry that is
                // not an element leaves the pointer null, and the write is refused.
                const auto* row =
                    rows && rows->size() == 1 ? rows->front().as<platform::AXElement>() : nullptr;
                return row ? self.chooseSidebarRow(id, *row) : code::illegalArgument;
            });
        }
        for (const auto& [key, choice] : sidebarMailboxes(state, id)) {
            if (const auto row = fresh(key)) {
                // The choice is copied into the setter, since the map it comes from lasts only as
                // long as this loop.
                setter(*row, "AXSelected", [id, shown = choice](Core& self, const AXValue& value) {
                    if (!isTrue(value)) {
                        return code::illegalArgument;
                    }
                    self.showMailbox(id, shown);
                    return code::success;
                });
            }
        }
        for (const auto& [key, path] : disclosableRows(state, id)) {
            installDisclosure(key, path);
        }
        // Web areas are set up only while the viewer has its reading pane open; a pane opened
        // later is handled by the install for that later state.
        if (viewer.readingPane) {
            for (const std::string& messageId : state.paneMessages(viewer)) {
                installPane(id, messageId);
            }
        }
    }

    void installRemindMe(MailWindowId id) {
        const std::string sheet = MailTree::windowKey(id) + "/overlay";
        for (const bool isTime : {false, true}) {
            if (const auto node = fresh(sheet + (isTime ? "/time" : "/date"))) {
                setter(*node, "AXValue", [id, isTime](Core& self, const AXValue& value) {
                    const auto date = MailTree::remindMeDate(value);
                    if (!date) {
                        return code::illegalArgument;
                    }
                    // The shown date is read and replaced within one model change, so writes to
                    // the two fields build on each other: writing a day and then a time, or the
                    // reverse, leaves the sheet with both.
                    self.mail.model().change([&](MailState& state) {
                        for (MailWindow& window : state.windows) {
                            if (window.id == id) {
                                window.remindMeDate = afterWrite(isTime, *date, window.remindMeDate,
                                                                 state.remindMeSheet.minute);
                            }
                        }
                    });
                    return code::success;
                });
            }
        }
        for (const bool schedules : {true, false}) {
            if (const auto button = fresh(sheet + (schedules ? "/schedule" : "/cancel"))) {
                fake.setAction(*button, "AXPress", [weak = gated(), id, schedules] {
                    const auto self = weak.lock();
                    if (!self) {
                        return code::failure;
                    }
                    // The setting is read at the press rather than when the button was set up, so
                    // a change to it applies to a sheet already open. Only Schedule can be blocked
                    // by it; Cancel goes through regardless.
                    const MailRemindMeSheet::Schedule schedule =
                        self->mail.model().state().remindMeSheet.schedule;
                    if (schedules && schedule == MailRemindMeSheet::Schedule::disabled) {
                        return code::failure;
                    }
                    self->later(self->times.sheetCloses, [id, schedules](Core& again) {
                        again.mail.model().answerRemindMe(id, schedules);
                    });
                    return code::success;
                });
            }
        }
    }

    void installDisclosure(const std::string& row, const MailboxPath& path) {
        // The row's node may already be in writable because of its AXSelected setter, and asking
        // fresh would then give nothing. The triangle is a node of its own, so the common set
        // serves it.
        if (const auto node = freshIn(row, disclosing)) {
            setter(*node, "AXDisclosing", [path](Core& self, const AXValue& value) {
                const bool* expanded = value.as<bool>();
                if (!expanded) {
                    return code::illegalArgument;
                }
                self.disclose(path, *expanded);
                return code::success;
            });
        }
        if (const auto triangle = fresh(row + "/triangle")) {
            fake.setAction(*triangle, "AXPress", [weak = gated(), path] {
                const auto self = weak.lock();
                if (!self) {
                    return code::failure;
                }
                const MailState state = self->mail.model().state();
                // A press toggles: a path found among the collapsed mailboxes is expanded, any
                // other is collapsed. The direction is settled at the press, not when the delay
                // has passed.
                self->disclose(path, std::ranges::find(state.collapsedMailboxes, path) !=
                                         state.collapsedMailboxes.end());
                return code::success;
            });
        }
    }

    void disclose(const MailboxPath& path, bool expanded) {
        later(times.disclosure,
              [path, expanded](Core& self) { self.mail.model().setExpanded(path, expanded); });
    }

    /// Every message the pane shows takes focus in its web area, not only the selected one.
    void installPane(MailWindowId id, const std::string& messageId) {
        if (const auto web = fresh(fmt::format("{}/pane/{}/web", MailTree::windowKey(id), messageId))) {
            setter(*web, "AXFocused", [id, messageId](Core& self, const AXValue& value) {
                if (!isTrue(value)) {
                    return code::illegalArgument;
                }
                self.later(self.times.readingPaneFocus, [id, messageId](Core& again) {
                    again.mail.model().change([&](MailState& state) {
                        // The window may have closed during the delay, in which case nothing
                        // changes. A window showing a single message gets only the window focus,
                        // since paneFocus belongs to a viewer.
                        const auto window = std::ranges::find(state.windows, id, &MailWindow::id);
                        if (window == state.windows.end()) {
                            return;
                        }
                        window->focus = MailWindowFocus::message;
                        if (auto* viewer = std::get_if<MailViewer>(&window->content)) {
                            viewer->paneFocus = messageId;
                        }
                    });
                });
                return code::success;
            });
        }
    }

    /// Mail takes an empty selection or a single row of the list it shows.
    AXError selectRows(MailWindowId id, const AXValue& value) {
        // Rows are resolved to message ids while the write is being answered, and one that does
        // not belong to this window's list refuses the whole write before anything is queued. An
        // empty array passes and clears the selection.
        const auto* rows = value.as<AXValue::Array>();
        if (!rows) {
            return code::illegalArgument;
        }
        std::vector<std::string> selection;
        for (const AXValue& row : *rows) {
            const auto* element = row.as<platform::AXElement>();
            const auto messageId = element ? rowMessage(id, *element) : std::nullopt;
            if (!messageId) {
                return code::illegalArgument;
            }
            selection.push_back(*messageId);
        }
        later(times.listSelection, [id, selection](Core& self) { self.mail.model().select(id, selection); });
        return code::success;
    }

    std::optional<std::string> rowMessage(MailWindowId id, const platform::AXElement& element) const {
        const auto node = fake.nodeOf(element);
        // This local copy has to stay alive through the loop, because the rows point to messages
        // inside it.
        const MailState state = mail.model().state();
        const MailWindow* window = state.window(id);
        const auto* viewer = window ? std::get_if<MailViewer>(&window->content) : nullptr;
        // Without the check for a missing node, an unknown element would compare equal to any
        // listed message that has no node either, as two empty optionals are equal.
        if (!node || !viewer) {
            return std::nullopt;
        }
        for (const MailMessage* message : state.rowsOf(*viewer)) {
            if (mail.facade().node(MailTree::windowKey(id) + "/row/" + message->messageId) == node) {
                return message->messageId;
            }
        }
        return std::nullopt;
    }

    AXError chooseSidebarRow(MailWindowId id, const platform::AXElement& element) {
        const auto node = fake.nodeOf(element);
        for (const auto& [key, choice] : sidebarMailboxes(mail.model().state(), id)) {
            // Testing node first keeps an unknown element from matching a sidebar key that
            // currently has no node.
            if (node && mail.facade().node(key) == node) {
                showMailbox(id, choice);
                return code::success;
            }
        }
        return code::illegalArgument;
    }

    // Works in two stages: the choice is noted in the viewer at once, and the mailbox is shown
    // after the delay if that choice still stands. With a delay of 0.1 seconds, choosing A at 0
    // and B at 0.05 makes A's work at 0.1 find B noted and do nothing, and B is shown at 0.15.
    void showMailbox(MailWindowId id, const SidebarChoice& choice) {
        mail.model().change([&](MailState& state) {
            const auto window = std::ranges::find(state.windows, id, &MailWindow::id);
            if (auto* viewer =
                    window == state.windows.end() ? nullptr : std::get_if<MailViewer>(&window->content)) {
                viewer->chosenMailbox = choice.mailbox;
                viewer->chosenRow = choice.row;
            }
        });
        later(times.sidebarSelection, [id, choice](Core& self) {
            // A row chosen since wins: Mail shows the mailbox selected last.
            const MailState state = self.mail.model().state();
            const MailWindow* window = state.window(id);
            const auto* viewer = window ? std::get_if<MailViewer>(&window->content) : nullptr;
            // The row is compared as well as the mailbox, so choosing the same mailbox through a
            // different row also replaces the earlier choice. A window that closed or no longer
            // holds a viewer ends the work here.
            if (viewer && viewer->chosenMailbox == choice.mailbox && viewer->chosenRow == choice.row) {
                self.mail.model().showMailbox(id, choice.mailbox, choice.row);
            }
        });
    }
};

MailWrites::MailWrites(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch, MailWriteTimes times)
    : core_(std::make_shared<Core>(mail, fake, dispatch, times)) {
    // The facade's preparer gets a weak handle as well, so registering it does not extend the
    // core's life beyond this object.
    mail.facade().addPreparer([weak = core_->gated()](const MailState& state) {
        if (const auto core = weak.lock()) {
            core->install(state);
        }
    });
}

MailWrites::~MailWrites() {
    // The gate is closed while core_ still holds the core, since members are released only after
    // the destructor's body has run. Handlers stay attached to the nodes afterwards and find no
    // core to lock.
    core_->handlerGate().close();
}

} // namespace kestrova::sim
