#include "ui/simulatedmail/MailKeyPress.hpp"

#include "engine/keyboard/LayoutScanner.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "platform/events/EventFlag.hpp"
#include "platform/keyboard/CompositorKeymap.hpp"
#include "support/core/keys/LayoutFixtures.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/platform/CompiledKeymap.hpp"
#include "ui/panels/KeyEventTranslation.hpp"

#include <QKeyEvent>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace kestrova::ui {
namespace {

TEST(MailKeyPress, TakesThePhysicalKeyWhereTheEventHasOneElseFindsItOnTheLayout) {
    using platform::EventFlag::command;
    using platform::EventFlag::control;
    using platform::EventFlag::option;
    using platform::EventFlag::secondaryFunction;
    using platform::EventFlag::shift;
    constexpr quint32 noScanCode = 0;
    constexpr quint32 altGr = levelThreeModifierMask;
    const LayoutScan us = fixtures::usScan();
    const LayoutScan french = fixtures::frenchScan();
    LayoutScan isoUs = fixtures::usScan();
    isoUs.keyboard = KeyboardKind::iso;
    static const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 nativeModifiers;
        const LayoutScan& layout;
        std::optional<std::uint16_t> keyCode;
        platform::EventFlags flags;
    } cases[] = {
        {Qt::Key_J, {}, noScanCode, 0, us, 38, 0},
        {Qt::Key_E, {}, noScanCode, 0, us, 14, 0},
        {Qt::Key_A, {}, noScanCode, 0, french, 12, 0},
        {Qt::Key_Z, Qt::ControlModifier, noScanCode, 0, us, 6, command},
        {Qt::Key_K, Qt::MetaModifier | Qt::AltModifier, noScanCode, 0, us, 40, control | option},
        {Qt::Key_NumberSign, Qt::ShiftModifier, noScanCode, 0, us, 20, shift},
        {Qt::Key_Down, {}, noScanCode, 0, us, 125, secondaryFunction},
        {Qt::Key_Escape, {}, noScanCode, 0, french, 53, 0},
        {Qt::Key_Return, {}, noScanCode, 0, us, 36, 0},
        {Qt::Key_Shift, Qt::ShiftModifier, noScanCode, 0, us, std::nullopt, 0},
        {Qt::Key_VolumeUp, {}, noScanCode, 0, us, std::nullopt, 0},
        // The key pressed, whatever the layout the window reads Qt's keys on: German's Z is US's Y.
        {Qt::Key_Z, {}, 21 + xkbKeyCodeOffset, 0, us, 16, 0},
        {Qt::Key_Slash, Qt::ShiftModifier, 8 + xkbKeyCodeOffset, 0, us, 26, shift},
        {Qt::Key_NumberSign, {}, 4 + xkbKeyCodeOffset, altGr, french, 20, option},
        {Qt::Key_Shift, Qt::ShiftModifier, 42 + xkbKeyCodeOffset, 0, us, std::nullopt, 0},
        // The key right of the left Shift, and the one left of 1, trade codes on ISO keyboards.
        {Qt::Key_Less, {}, 86 + xkbKeyCodeOffset, 0, us, 10, 0},
        {Qt::Key_Less, {}, 86 + xkbKeyCodeOffset, 0, isoUs, 50, 0},
        {Qt::Key_QuoteLeft, {}, 41 + xkbKeyCodeOffset, 0, isoUs, 10, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << std::hex << testCase.qtKey << " scan code " << std::dec
                                          << testCase.scanCode);
        const QKeyEvent press(QEvent::KeyPress, testCase.qtKey, testCase.modifiers, testCase.scanCode, 0,
                              testCase.nativeModifiers);
        const auto key = MailKeyPress::key(press, testCase.layout, 41);
        ASSERT_EQ(key.has_value(), testCase.keyCode.has_value());
        if (key) {
            EXPECT_EQ(key->keyCode, *testCase.keyCode);
            EXPECT_EQ(key->flags, testCase.flags);
            EXPECT_EQ(key->keyboardType, 41U);
        }
    }
}

TEST(MailKeyPress, AKeyFromAKeyboardWithAKeymapOfItsOwnIsReadByItsQtKey) {
    platform::XkbKeyboardLayouts layouts({"us", ""});
    platform::CompositorKeymap compositor(layouts);
    ASSERT_EQ(compositor.keymap(fixtures::CompiledKeymap("de").text()),
              platform::CompositorKeymap::Taken::followed);
    readScanCodesOn(&compositor);
    // Even when a case fails, no later test reads on a keymap gone.
    const std::unique_ptr<void, void (*)(void*)> stopReading(&compositor,
                                                             [](void*) { readScanCodesOn(nullptr); });
    const LayoutScan us = fixtures::usScan();
    static const struct {
        int qtKey;
        quint32 scanCode;
        quint32 keysym;
        const char* text;
        std::uint16_t keyCode;
    } cases[] = {
        // A virtual keyboard's keymap made up for "j" puts it where Escape sits.
        {Qt::Key_J, 1 + xkbKeyCodeOffset, XKB_KEY_j, "j", 38},
        {Qt::Key_Escape, 1 + xkbKeyCodeOffset, XKB_KEY_Escape, "\x1b", 53},
        {Qt::Key_NumberSign, 43 + xkbKeyCodeOffset, XKB_KEY_numbersign, "#", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QKeyEvent press(QEvent::KeyPress, c.qtKey, {}, c.scanCode, c.keysym, 0, c.text);
        const auto key = MailKeyPress::key(press, us, 41);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->keyCode, c.keyCode);
        EXPECT_EQ(keyEventFrom(press, us).keyCode, c.keyCode) << "as the panels read it";
    }
}

/// Every key the panels route, and every key that types a character on the layout's plain layer,
/// as Qt names it.
std::vector<int> qtKeysOf(const LayoutScan& layout) {
    std::vector<int> keys{Qt::Key_Return,  Qt::Key_Enter,    Qt::Key_Escape,    Qt::Key_Tab,
                          Qt::Key_Backtab, Qt::Key_Space,    Qt::Key_Backspace, Qt::Key_Delete,
                          Qt::Key_Left,    Qt::Key_Right,    Qt::Key_Down,      Qt::Key_Up,
                          Qt::Key_PageUp,  Qt::Key_PageDown, Qt::Key_Home,      Qt::Key_End};
    for (std::uint16_t code = 0; code < LayoutScan::keyCount; ++code) {
        const QString typed = QString::fromStdString(layout.character(code, LayoutScan::Layer::plain));
        if (typed.size() == 1 && typed.front().isPrint() && typed.front() != ' ') {
            keys.push_back(typed.front().toUpper().unicode());
        }
    }
    return keys;
}

TEST(MailKeyPress, GivesTheKeyCodeAndFlagsThePanelsReadForEveryKeyOfTheUsGermanAndFrenchLayouts) {
    const struct {
        const char* name;
        LayoutScan layout;
    } layouts[] = {
        {"us", fixtures::usScan()}, {"de", fixtures::germanScan()}, {"fr", fixtures::frenchScan()}};
    const Qt::KeyboardModifiers modifiers[] = {
        Qt::NoModifier,   Qt::ShiftModifier, Qt::ControlModifier,
        Qt::MetaModifier, Qt::AltModifier,   Qt::ControlModifier | Qt::ShiftModifier,
    };
    for (const auto& [name, layout] : layouts) {
        SCOPED_TRACE(name);
        const std::vector<int> keys = qtKeysOf(layout);
        ASSERT_GT(keys.size(), 40U);
        for (const int qtKey : keys) {
            for (const Qt::KeyboardModifiers held : modifiers) {
                SCOPED_TRACE(::testing::Message()
                             << "key " << std::hex << qtKey << " modifiers " << held.toInt());
                const QKeyEvent press(QEvent::KeyPress, qtKey, held);
                const auto mail = MailKeyPress::key(press, layout, 40);
                ASSERT_TRUE(mail.has_value());
                const KeyEvent panel = keyEventFrom(press, layout);
                EXPECT_EQ(panel.keyCode, mail->keyCode);
                EXPECT_EQ(panel.flags, keyEventFlags(mail->flags));
            }
        }
    }
}

TEST(MailKeyPress, MailsFieldsTakeTheCharactersTheLayoutTyped) {
    fixtures::MailEngineRig rig(sim::MailScenario::defaultMail().composeWindow());
    ASSERT_TRUE(rig.engine->start());
    rig.layouts.select({"de", ""});
    LayoutScanner window{rig.layouts, rig.scheduler.mainQueue()};
    rig.scheduler.runUntilIdle();
    // The key labelled Z on a German keyboard is where a US keyboard has Y.
    constexpr std::uint32_t keyLabelledZ = 21;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        const QKeyEvent event(type, Qt::Key_Z, {}, keyLabelledZ + xkbKeyCodeOffset, 0, 0, "z");
        const auto key = MailKeyPress::key(event, window.fallback().scan(), window.keyboardType());
        ASSERT_TRUE(key);
        rig.events.type(*key, type == QEvent::KeyPress);
    }
    rig.scheduler.runUntilIdle();
    const sim::MailState state = rig.mail.model().state();
    const auto* compose = std::get_if<sim::MailCompose>(&state.windows.front().content);
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->body, "Sounds good.z");
}

/// Keys pressed in Mail's window by their physical keys on real layouts, compiled from the system's
/// xkb data, reaching the engine as the window hands them over; Commands of the mail route are
/// noted and end quietly.
struct MailKeyPressOnLayouts : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(rig.engine->start());
        rig.engine->workers().mail = [this](const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
            ran.emplace_back(rawValue(run.command));
            MailEngine::finishOnMain(engine, run, [](MailEngine&) { return CommandCompletion::quiet(); });
        };
    }

    /// What pressing the key with input code `evdev` (the label is what it types, `keysym` the
    /// event's own) did: the Command it ran, "palette", or whether it reached Mail or was swallowed.
    std::string press(std::uint32_t evdev, std::string_view label, Qt::KeyboardModifiers modifiers = {},
                      bool altGr = false, std::uint32_t keysym = 0) {
        ran.clear();
        const std::size_t palettes = rig.pickers->presentations().size();
        const std::size_t toMail = rig.keysMailGot().size();
        const QString text = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            const QKeyEvent event(type, text.front().toUpper().unicode(), modifiers, evdev + xkbKeyCodeOffset,
                                  keysym, altGr ? levelThreeModifierMask : 0, text);
            const auto key = MailKeyPress::key(event, window.fallback().scan(), window.keyboardType());
            if (!key) {
                return "(no key)";
            }
            rig.events.type(*key, type == QEvent::KeyPress);
        }
        rig.scheduler.runUntilIdle();
        if (rig.pickers->presentations().size() > palettes) {
            return "palette";
        }
        if (!ran.empty()) {
            return ran.front();
        }
        return rig.keysMailGot().size() > toMail ? "(to Mail)" : "(swallowed)";
    }

    fixtures::MailEngineRig rig;
    /// The layout the window reads keys on, following the same port as the engine.
    LayoutScanner window{rig.layouts, rig.scheduler.mainQueue()};
    std::vector<std::string> ran;
};

TEST_F(MailKeyPressOnLayouts, EveryKeyRunsTheCommandOfTheCharacterItsLayoutTypes) {
    constexpr Qt::KeyboardModifiers none{};
    const struct {
        std::string layout;
        std::string variant;
        std::size_t group;
        std::uint32_t evdev;
        std::string_view label;
        Qt::KeyboardModifiers modifiers;
        bool altGr;
        std::string expected;
    } cases[] = {
        {"de", "", 0, 43, "#", none, false, "trash"},
        {"de", "", 0, 8, "/", Qt::ShiftModifier, false, "search"},
        {"de", "", 0, 51, ";", Qt::ShiftModifier, false, "expandConversations"},
        {"de", "", 0, 9, "[", none, true, "archiveThenPrevious"}, // AltGr+8
        {"de", "", 0, 13, "´", none, false, "(to Mail)"},         // the dead acute types nothing yet
        {"fr", "", 0, 4, "#", none, true, "trash"},               // AltGr+3
        {"fr", "", 0, 53, "!", none, false, "junk"},
        {"fr", "", 0, 52, ":", none, false, "collapseConversations"},
        {"fr", "", 0, 52, "/", Qt::ShiftModifier, false, "search"},
        {"us", "dvorak", 0, 46, "j", none, false, "next"},
        // A Cyrillic group types the Latin letters of the keymap's Latin group.
        {"ru,us", "", 0, 36, "о", none, false, "next"},
        {"ru,us", "", 0, 37, "л", none, false, "previous"},
        // The group switched while running: the same key types its other group's character.
        {"de,us", "", 0, 39, "ö", none, false, "(swallowed)"},
        {"de,us", "", 1, 39, ";", none, false, "expandConversations"},
        // Last, as the palette stays open: ⌘ on a Cyrillic layout alone reads through US.
        {"ru", "", 0, 37, "л", Qt::ControlModifier, false, "palette"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.layout + "(" + testCase.variant + ") group " + std::to_string(testCase.group) +
                     ": " + std::string(testCase.label));
        rig.layouts.select({testCase.layout, testCase.variant});
        rig.layouts.selectGroup(testCase.group);
        rig.scheduler.runUntilIdle();
        EXPECT_EQ(press(testCase.evdev, testCase.label, testCase.modifiers, testCase.altGr),
                  testCase.expected);
    }
}

TEST_F(MailKeyPressOnLayouts, AKeyFromAKeyboardWithAKeymapOfItsOwnRunsTheCommandOfTheTextItTypes) {
    platform::CompositorKeymap compositor(rig.layouts);
    readScanCodesOn(&compositor);
    const std::unique_ptr<void, void (*)(void*)> stopReading(&compositor,
                                                             [](void*) { readScanCodesOn(nullptr); });
    // A keymap made up for the text it types puts each key anywhere; here where Escape sits.
    constexpr std::uint32_t madeUpKey = 1;
    constexpr Qt::KeyboardModifiers none{};
    const struct {
        std::string layout;
        std::string_view text;
        Qt::KeyboardModifiers modifiers;
        std::string expected;
    } cases[] = {
        {"us", "N", none, "getNewMail"},
        {"us", "I", none, "markRead"},
        {"de", "U", none, "markUnread"},
        {"de", "L", none, "replyLater"},
        {"de", "n", Qt::ShiftModifier, "getNewMail"}, // a held Shift makes the letter its capital
        {"us", ";", none, "expandConversations"},
        {"de", ";", none, "expandConversations"},
        {"de", ":", none, "collapseConversations"},
        {"de", "!", none, "junk"},
        {"de", "[", none, "archiveThenPrevious"},
        {"de", "]", none, "archive"},
        // Shift is in the text already: not read again through the layout, where it makes `;`.
        {"de", ",", Qt::ShiftModifier, "(swallowed)"},
        {"fr", ";", none, "expandConversations"},
        {"ru,us", "j", none, "next"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.layout + ": " + std::string(testCase.text));
        ASSERT_NE(compositor.keymap(fixtures::CompiledKeymap(testCase.layout).text()),
                  platform::CompositorKeymap::Taken::unreadable);
        rig.scheduler.runUntilIdle();
        const std::uint32_t keysym =
            xkb_utf32_to_keysym(QString::fromUtf8(testCase.text.data()).front().unicode());
        EXPECT_EQ(press(madeUpKey, testCase.text, testCase.modifiers, false, keysym), testCase.expected);
    }
}

} // namespace
} // namespace kestrova::ui
