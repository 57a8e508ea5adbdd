/*
 * Checks the window list that simulated Mail supplies through fake event services: which windows
 * it holds, in what order, and with what frames. A MailWindowList connects a SimulatedMail to a
 * FakeEventServices, and the tests then ask the event services, not the list object, for the
 * entries. Each entry is turned into a short string so that pid, layer, place and size are
 * compared together. One test drives changes through the model; the other compares the list with
 * the frames that the Accessibility elements report.
 */
#include "sim/mail/MailWindowList.hpp"

#include "engine/accessibility/AX.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

/// An entry as "pid layer x,y width×height".
std::string described(const PropertyList& entry) {
    // A missing field or one that is not a number becomes -1, so it shows up in the compared text
    // instead of crashing the helper.
    const auto number = [&](const PropertyList* value) { return value ? value->number().value_or(-1) : -1; };
    const PropertyList* bounds = entry.find(MailWindowListKey::bounds);
    // Without bounds all four sides are looked up as null, so such an entry ends in "-1,-1 -1x-1".
    const auto side = [&](const char* name) { return number(bounds ? bounds->find(name) : nullptr); };
    return fmt::format("{} {} {},{} {}x{}", number(entry.find(MailWindowListKey::ownerPid)),
                       number(entry.find(MailWindowListKey::layer)), side("X"), side("Y"), side("Width"),
                       side("Height"));
}

// The change runs after the window list has been connected, and the entries are what must be
// listed then, front to back.
struct WindowListCase {
    std::string name;
    std::function<MailScenario()> scenario;
    std::function<void(MailModel&)> change;
    std::vector<std::string> entries;
};

// The default viewer as described() writes it: pid 4242, layer 0, top left corner at 80,60 and a
// size of 1200 by 800.
const std::string viewer = "4242 0 80,60 1200x800";

TEST(MailWindowListTest, ListsMailsWindowsFrontToBackWithOpenMenusAbove) {
    const auto none = [](MailModel&) {};
    // A menu is on layer 101 and comes before the windows on layer 0. The sheet has an entry of
    // its own ahead of its window and is centred on it: 450 + 460/2 and 80 + 1200/2 both give 680.
    // A minimised window and a Mail that has quit leave nothing in the list.
    const std::vector<WindowListCase> cases{
        {"the viewer", MailScenario::defaultMail, none, {viewer}},
        {"an open menu above the windows",
         [] { return MailScenario::defaultMail().openMenu("Mail.menuBar.messageMenu"); },
         none,
         {"4242 101 120,24 260x420", viewer}},
        {"a compose window in front",
         [] { return MailScenario::defaultMail().composeWindow(); },
         none,
         {"4242 0 360,120 700x600", viewer}},
        {"a sheet in front of its window",
         [] { return MailScenario::defaultMail().overlay(MailOverlay::remindMe); },
         none,
         {"4242 0 450,88 460x240", viewer}},
        {"a window the user moved",
         MailScenario::defaultMail,
         [](MailModel& model) {
             // The four numbers are x, y, width and height, and they must come back as "10,40
             // 900x600".
             model.setFrame(MailScenario::viewer, {10, 40, 900, 600});
         },
         {"4242 0 10,40 900x600"}},
        {"a window closed after the start",
         [] { return MailScenario::defaultMail().messageWindow(); },
         [](MailModel& model) { model.closeWindow(model.state().windows.front().id); },
         {viewer}},
        {"a window minimised",
         MailScenario::defaultMail,
         [](MailModel& model) {
             // The viewer is the only window here, so minimising it empties the list although the
             // window still exists in the model.
             model.change([](MailState& state) { state.windows.front().minimized = true; });
         },
         {}},
        {"Mail quit",
         MailScenario::defaultMail,
         [](MailModel& model) { model.change([](MailState& state) { state.running = false; }); },
         {}},
    };
    for (const WindowListCase& row : cases) {
        SCOPED_TRACE(row.name);
        SimScheduler scheduler;
        FakeAX fake{scheduler};
        FakeEventServices events{scheduler, scheduler.mainQueue()};
        SimulatedMail mail{fake, row.scenario()};
        // Not used by name again, but it has to live as long as entries are asked for. Declared
        // last, it is destroyed before the mail and the event services it was given.
        MailWindowList list{mail, events};
        // Comes after the list is connected, so a list that kept a copy of the windows from the
        // start would fail the rows that change something.
        row.change(mail.model());
        std::vector<std::string> entries;
        // No answer at all is treated as an empty list, which is what the minimised and quit rows
        // expect.
        for (const PropertyList& entry : events.windowList(17, 0).value_or(PropertyList::Array{})) {
            entries.push_back(described(entry));
        }
        EXPECT_EQ(entries, row.entries);
    }
}

/// An element's place as an entry of Mail's on layer 0 would describe it.
std::string placeOf(FakeAX& fake, const platform::AXElement& element) {
    const auto position = AX::attribute(fake, element, "AXPosition");
    const auto size = AX::attribute(fake, element, "AXSize");
    const auto* point = position ? position->as<platform::AXPoint>() : nullptr;
    const auto* extent = size ? size->as<platform::AXSize>() : nullptr;
    // Covers an attribute that is missing as well as one of another type. The text returned
    // matches no entry, so the comparison fails and shows which element has no frame.
    if (!point || !extent) {
        return "(no frame)";
    }
    // Pid and layer are written in as constants, because an element's frame does not carry them.
    // The format has to stay the same as in described(), or equal frames would compare as
    // different.
    return fmt::format("4242 0 {},{} {}x{}", point->x, point->y, extent->width, extent->height);
}

TEST(MailWindowListTest, EachWindowAndSheetElementStandsWhereTheListPutsIt) {
    SimScheduler scheduler;
    FakeAX fake{scheduler};
    FakeEventServices events{scheduler, scheduler.mainQueue()};
    SimulatedMail mail{fake, MailScenario::defaultMail().composeWindow().overlay(MailOverlay::sheet)};
    MailWindowList list{mail, events};
    std::vector<std::string> placed;
    // The compose window in front carries the sheet.
    for (const std::string key : {"w2/overlay", "w2", "w1"}) {
        placed.push_back(placeOf(fake, fake.element(mail.facade().node(key).value_or(0))));
    }
    std::vector<std::string> listed;
    for (const PropertyList& entry : events.windowList(17, 0).value_or(PropertyList::Array{})) {
        listed.push_back(described(entry));
    }
    // Comparing whole vectors checks order and number as well as place, so an entry without an
    // element here would also fail.
    EXPECT_EQ(placed, listed);
}

} // namespace
} // namespace kestrova::sim
