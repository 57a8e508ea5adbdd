#pragma once

// Where keyboard focus is inside Mail, and where a window's message list is; whether Mail's window
// is a compose window the send chords apply to, and what its reading pane shows. Focus and the
// compose facts are read all or nothing under a budget; the message list is found by a bounded
// breadth-first search whose answer is kept for a short while per window. The class has no thread of its own
// and may be used from several threads at once: only the list cache is shared, and its lock is never held
// across an Accessibility call. Its members are spread over several source files by topic.

#include "core/mail/ComposeWindowFacts.hpp"
#include "core/mail/FocusSnapshot.hpp"
#include "core/support/CountedMutex.hpp"
#include "engine/accessibility/AXAttributes.hpp"
#include "engine/accessibility/AXBudget.hpp"
#include "engine/mail/ComposeWindowParts.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

class ComposeTies;
class MailAdapterState;

class MailFocus final {
public:
    /// The list search's answer: the list, no list anywhere it may look, or nothing known.
    struct Found {
        platform::AXElement list;
        bool operator==(const Found&) const = default;
    };
    struct Absent {
        bool operator==(const Absent&) const = default;
    };
    struct GaveUp {
        bool operator==(const GaveUp&) const = default;
    };
    using ListSearch = std::variant<Found, Absent, GaveUp>;

    /// A cache entry's answer: the window's list, or nothing when it has none.
    struct CachedList {
        std::optional<platform::AXElement> list;
    };

    /// Mail's focused window as a window for a snippet: what the snippet rule judges, and the parts
    /// an insertion works on.
    struct SnippetWindow {
        ComposeWindowFacts facts;
        ComposeWindowParts parts;
    };

    /// The key path's span when its time-out is this short or shorter.
    static constexpr Duration keyPathTimeout = Duration::seconds(0.05);
    static constexpr Duration keyPathSpan = Duration::seconds(0.15);
    static constexpr std::size_t maxAncestors = 40;

    /// `ax` and `clock` must outlive the reader.
    MailFocus(platform::Accessibility& ax, const platform::Clock& clock);
    MailFocus(const MailFocus&) = delete;
    MailFocus& operator=(const MailFocus&) = delete;

    /// Mail's focus, or nothing when it was not read whole within `budget` (by default
    /// 0.15 s for a key-path time-out, else four time-outs).
    std::optional<FocusSnapshot> snapshot(std::int32_t pid, Duration timeout,
                                          std::optional<Duration> budget = std::nullopt);

    /// The message list of `window`, from the cache when `useCache` and it is fresh there, else
    /// searched within `budget`. A conclusive search is cached whatever `useCache` says.
    ListSearch messageListSearch(const platform::AXElement& window, Duration timeout, bool useCache,
                                 Duration budget);
    /// Whether `window` has a message list; nothing when the search gave up. Throws
    /// `AXBudget::OutOfTime` or `AXFailure`. Not cached.
    std::optional<bool> messageListPresence(const platform::AXElement& window, const AXBudget& budget);
    /// The cache's answer for `window` at `now`; nothing when it is not cached. Drops expired entries.
    std::optional<CachedList> cachedList(const platform::AXElement& window, AbsoluteTime now);
    /// Mail's focused window, read with `timeout`; nothing on any failure.
    std::optional<platform::AXElement> focusedWindow(std::int32_t pid, Duration timeout);

    /// What the send chords need to know of Mail's focused window; nothing when Mail has none.
    /// Reads no further once the facts read so far rule a send out. With `ties`, also whether the
    /// window answers a recorded message, its subject and the prefixes from Mail's strings cached
    /// for `pid` in `mailState` (never loaded here). Throws `AXBudget::OutOfTime` or `AXFailure`.
    std::optional<ComposeWindowFacts> makeComposeWindowFacts(std::int32_t pid, const AXBudget& budget,
                                                             const MailAdapterState& mailState,
                                                             ComposeTies* ties);
    /// Whether Mail's focused window takes a snippet, with its parts; nothing when Mail has none.
    /// Reads focus only in a window with a Subject field and nothing hanging on it. Throws
    /// `AXBudget::OutOfTime` or `AXFailure`.
    std::optional<SnippetWindow> snippetFacts(std::int32_t pid, const AXBudget& budget);
    /// Whether Mail's Send item is there, enabled and titled as Mail's Send in the strings cached
    /// for `pid` in `mailState`; every doubt answers false.
    bool sendItemEnabled(const platform::AXElement& app, std::int32_t pid, const AXBudget& budget,
                         const MailAdapterState& mailState);
    /// How many messages the reading pane of Mail's focused window shows; nothing when none was
    /// counted within `budget`.
    std::optional<int> readingPaneMessageCount(std::int32_t pid, Duration timeout, Duration budget);
    /// The web area showing the message in `window`'s reading pane, never an editable one; nothing
    /// when none was found within `budget`.
    std::optional<platform::AXElement> readingPaneWebArea(const platform::AXElement& window, Duration timeout,
                                                          Duration budget);

private:
    static constexpr Duration listCacheLifetime = Duration::seconds(2.0);
    static constexpr std::size_t listCacheCapacity = 4;
    static constexpr int maxWindowChildren = 200;
    static constexpr std::size_t maxSearchedElements = 2000;
    static constexpr int maxSearchChildren = 200;
    static constexpr int maxSearchDepth = 12;
    /// The reading-pane container lies within this many levels of the window, among so many elements.
    static constexpr int maxPaneContainerDepth = 12;
    static constexpr std::size_t maxPaneContainerElements = 3000;
    /// The shown message's web area lies within this many levels below the container.
    static constexpr int maxWebAreaDepth = 10;
    static constexpr std::size_t maxWebAreaElements = 2000;
    static constexpr int maxPaneChildren = 200;

    /// What a window's direct children tell.
    struct WindowChildren {
        bool hasSheetOrPopover = false;
        bool hasSubjectField = false;
        bool operator==(const WindowChildren&) const = default;
    };
    struct ListCacheEntry {
        platform::AXElement window;
        std::optional<platform::AXElement> list;
        AbsoluteTime time;
    };

    // Focus snapshot.
    std::optional<FocusSnapshot> snapshotOf(const platform::AXElement& element,
                                            const platform::AXElement& app, const AXBudget& budget,
                                            bool mayReadPastSearchField);
    bool isEditable(const platform::AXElement& element, const AXAttributes& facts, bool isTextEntry,
                    const AXBudget& budget);
    /// Fills the ancestors; answers the window, which the walk may find itself.
    std::optional<platform::AXElement> walkAncestors(FocusSnapshot& snapshot,
                                                     std::optional<platform::AXElement> window,
                                                     std::optional<platform::AXElement> parent,
                                                     const AXBudget& budget);
    void readWindowFacts(FocusSnapshot& snapshot, const platform::AXElement& window,
                         const platform::AXElement& app, const AXBudget& budget);
    std::optional<platform::AXElement> listHoldingFocus(const std::optional<std::string>& subrole,
                                                        std::optional<bool> claimsFocus,
                                                        const platform::AXElement& app,
                                                        const AXBudget& budget);
    WindowChildren windowChildren(const platform::AXElement& window, const AXBudget& budget);
    /// The budget rule, throwing `AXBudget::OutOfTime` when the time is spent.
    void budgeted(const platform::AXElement& element, const AXBudget& budget);
    /// Batched read of `names` under the budget rule.
    AXAttributes budgetedRead(const platform::AXElement& element, const std::vector<std::string>& names,
                              const AXBudget& budget);

    // Compose facts and reading pane.
    bool focusIsInMenu(const platform::AXElement& app, const AXBudget& budget);
    std::optional<platform::AXElement> readingPaneContainer(const platform::AXElement& window,
                                                            Duration timeout, Duration span);
    /// Whether a web area read with `facts` shows a message rather than taking typing.
    bool isShownMessage(const platform::AXElement& webArea, const AXAttributes& facts);

    // Message-list search.
    /// Roles whose children the list search never enters.
    static const std::set<std::string>& prunedRoles();
    ListSearch searchMessageList(const platform::AXElement& window, Duration timeout, AbsoluteTime deadline);
    void storeList(const platform::AXElement& window, const std::optional<platform::AXElement>& list,
                   AbsoluteTime time);
    AbsoluteTime now() const;

    platform::Accessibility& ax_;
    const platform::Clock& clock_;
    CountedMutex listCacheLock_;
    /// Most recently stored first; at most one entry per window.
    std::vector<ListCacheEntry> listCache_ GUARDED_BY(listCacheLock_);
};

} // namespace kestrova
