/*
 * Makes one change at a time through the model and checks which properties it announces. Each case
 * builds its own rig, so one change's announcements cannot leak into the next. Afterwards the
 * model's record and derived keymap must both agree with the store.
 */
#include "app/settings/SettingsModel.hpp"

#include "support/app/SettingsModelRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;
using P = SettingsModel::Property;

TEST(SettingsModelFlow, RepublishesOnlyWhatAStoredChangeChanged) {
    static const struct {
        const char* name;
        std::function<void(SettingsModel&)> change;
        std::vector<SettingsModelRig::Announced> announced;
    } cases[] = {
        {"an equal record", [](SettingsModel& model) { model.settingsChanged(model.settings()); }, {}},
        {"a change that keeps the keys",
         [](SettingsModel& model) { model.setInboxZeroMode(true); },
         {P::settings}},
        {"the menu-bar icon", [](SettingsModel& model) { model.setShowsMenuBarIcon(false); }, {P::settings}},
        {"the reply key",
         [](SettingsModel& model) { model.setReplyKey(ReplyKey::replyAll); },
         {P::keymap, P::settings}},
        {"the base keymap",
         [](SettingsModel& model) { model.setBaseKeymap(BaseKeymap::superhuman); },
         {P::keymap, P::settings}},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        SettingsModel& model = *rig.make().settings;
        test.change(model);
        // The lists compare in order: a new reply key must give the keymap first and the settings
        // second, while storing an equal record must give an empty list.
        EXPECT_EQ(rig.takeAnnounced(), test.announced) << test.name;
        EXPECT_EQ(model.settings(), rig.store->current()) << test.name;
        EXPECT_EQ(model.keymap(), rig.store->current().effectiveKeymap()) << test.name;
    }
}

} // namespace
} // namespace kestrova
