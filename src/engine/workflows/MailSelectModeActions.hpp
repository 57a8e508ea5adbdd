#pragma once

// Select Mode inside Mail's message list: reads the list, rows and selection through
// Accessibility, writes a selection back and checks that Mail kept it, and opens the ring row.
// Runs on the engine's actions queue, blocking it while it waits for Mail; keeps no state
// between calls.

#include "engine/actions/ListNavigation.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/SelectModeActions.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace kestrova {

class MailSelectModeActions final : public SelectModeActions {
public:
    /// The messaging time-out of every single call.
    static constexpr Duration callTimeout = Duration::seconds(0.5);
    /// The ring row's labels are read for this long in all, pausing between reads.
    static constexpr Duration identitySpan = Duration::seconds(0.2);
    static constexpr Duration identityCallCap = Duration::seconds(0.5);
    static constexpr Duration identityFloor = Duration::seconds(0.005);
    static constexpr Duration identityPause = Duration::seconds(0.03);
    /// The label walk: children are taken from elements at most this deep, so many of each.
    static constexpr int labelParentDepth = RowIdentity::maxDepth - 1;
    static constexpr int labelChildren = 30;
    /// One more than a session may hold, so that too many can be told.
    static constexpr int selectedRowsRead = SelectMode::maxSelection + 1;
    static constexpr Duration indexReadSpan = Duration::seconds(1.0);
    /// The focused element and its nearest ancestors looked at for the focused row.
    static constexpr int focusedRowWalk = 4;
    static constexpr Duration writeBackPause = Duration::seconds(0.03);
    static constexpr Duration writeBackSpan = Duration::seconds(0.6);
    static constexpr Duration openPause = Duration::seconds(0.05);
    static constexpr Duration openSpan = Duration::seconds(0.6);
    /// A ring less tall than this is not shown.
    static constexpr double smallestRing = 4;

    /// The step's answer when the ring row or Mail's selection is no longer what the session holds.
    static const SelectModeStepResult& selectionChanged();

    /// Everything passed must outlive the actions.
    MailSelectModeActions(platform::Accessibility& ax, platform::Clock& clock,
                          const ListNavigation& navigation);

    SelectModeStepResult start(CommandContext context, std::int32_t pid) override;
    SelectModeStepResult moveRing(const SelectMode& mode, int by, std::int32_t pid) override;
    SelectModeStepResult toggle(const SelectMode& mode, std::int32_t pid) override;
    SelectModeStepResult open(const SelectMode& mode, std::int32_t pid) override;
    std::optional<platform::AXRect> ringFrame(int ring, std::int32_t pid) override;
    std::optional<platform::AXElement> scrollBar(const platform::AXElement& list) override;
    std::optional<std::set<int>> selectedIndexes(std::int32_t pid) override;

    /// The list's vertical scroll bar, through the scroll area holding it.
    static std::optional<platform::AXElement> scrollBarOf(platform::Accessibility& ax,
                                                          const platform::AXElement& list);

private:
    /// One reading of the list: its facts, and the selected rows by index for a write-back.
    struct Read {
        MessageListFacts facts;
        std::map<int, platform::AXElement> rows;
    };
    using Rows = std::map<int, platform::AXElement>;

    std::optional<platform::AXElement> list(std::int32_t pid);
    std::optional<Rows> selectedRows(const platform::AXElement& list);
    std::optional<int> index(const platform::AXElement& row);
    std::optional<int> focusedRow(const platform::AXElement& list, std::int32_t pid);
    std::optional<Read> read(const platform::AXElement& list, std::int32_t pid);
    std::optional<RowIdentity> identity(const platform::AXElement& list, int row);
    std::map<std::string, std::string, std::less<>> labels(const platform::AXElement& row,
                                                           const AXBudget& budget);
    std::optional<std::set<int>> write(const std::set<int>& wanted, const Read& read,
                                       const platform::AXElement& list);
    std::optional<platform::AXRect> frame(const platform::AXElement& element);
    std::optional<int> rowCount(const platform::AXElement& list);
    /// Sleeps `pause`, but never past `deadline`.
    void pauseUntil(Duration pause, AbsoluteTime deadline);
    AbsoluteTime now() const;

    platform::Accessibility& ax_;
    platform::Clock& clock_;
    const ListNavigation& navigation_;
};

} // namespace kestrova
