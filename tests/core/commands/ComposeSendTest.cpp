/*
 * Exercises the two decisions about a compose window: whether it may be sent, and whether it may
 * be sent and its conversation archived. Both take an optional snapshot of window facts and return
 * a bool. Each table starts from one sendable reply window and alters a fact or two, so a failing
 * row points at the fact responsible. The archive decision refuses a viewer and a disabled Send as
 * well, then also asks for a tied window or a reply or forward subject.
 */
#include "core/commands/ComposeSend.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using ComposeChange = std::function<void(ComposeWindowFacts&)>;

/// An untied reply window in German Mail, ready to send.
ComposeWindowFacts composeWindow(const ComposeChange& change = [](ComposeWindowFacts&) {}) {
    // modalUIOpen and isTied are not set here and keep the struct's own defaults, so the rows that
    // expect true also depend on those defaults.
    ComposeWindowFacts facts{
        .windowRole = "AXWindow",
        .windowSubrole = "AXStandardWindow",
        .windowHasMessageList = false,
        .sendItemEnabled = true,
        .subject = "AW: Mittagessen",
        .subjectPrefixes = SubjectPrefixes("AW:", "WG:"),
    };
    // Runs after the defaults are filled in, so a case can clear an optional fact with reset() as
    // well as replace it.
    change(facts);
    return facts;
}

TEST(ComposeSendShouldSend, NeedsAStandardWindowWithoutListOrModalAndSendEnabled) {
    const struct {
        std::string name;
        // An empty optional means there is no snapshot at all, which differs from a snapshot with
        // a single fact missing; both are refused. A reset windowHasMessageList, for example, does
        // not count as "no list".
        std::optional<ComposeWindowFacts> facts;
        bool shouldSend;
    } cases[] = {
        {"compose window", composeWindow(), true},
        {"no facts", std::nullopt, false},
        {"list not examined", composeWindow([](auto& f) { f.windowHasMessageList.reset(); }), false},
        {"viewer", composeWindow([](auto& f) { f.windowHasMessageList = true; }), false},
        {"sheet open", composeWindow([](auto& f) { f.modalUIOpen = true; }), false},
        {"Send disabled", composeWindow([](auto& f) { f.sendItemEnabled = false; }), false},
        {"no subrole", composeWindow([](auto& f) { f.windowSubrole.reset(); }), false},
        {"dialog", composeWindow([](auto& f) { f.windowSubrole = "AXDialog"; }), false},
        {"sheet role", composeWindow([](auto& f) { f.windowRole = "AXSheet"; }), false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ComposeSend::shouldSend(testCase.facts), testCase.shouldSend) << testCase.name;
    }
}

TEST(ComposeSendShouldSendAndArchive, NeedsATiedWindowOrAReplyOrForwardSubject) {
    // The fixture supplies only "AW:" and "WG:", yet "FW:" and "Re:" subjects pass, so standard
    // prefixes count beside Mail's own. A prefix has to open the folded subject, colon included:
    // "Re" and "Lunch Re: x" fail. A tied window passes with no subject, but not with Send
    // disabled.
    const struct {
        std::string name;
        std::optional<ComposeWindowFacts> facts;
        bool shouldSendAndArchive;
    } cases[] = {
        {"Mail's reply prefix", composeWindow(), true},
        {"other letter case", composeWindow([](auto& f) { f.subject = "aw: Mittagessen"; }), true},
        {"no space after the prefix", composeWindow([](auto& f) { f.subject = "Aw:Mittag"; }), true},
        {"standard prefix", composeWindow([](auto& f) { f.subject = "FW: Mittag"; }), true},
        {"folded before comparing", composeWindow([](auto& f) { f.subject = "\u200F \n re:  Lunch"; }), true},
        {"subject is the prefix", composeWindow([](auto& f) { f.subject = "Re:"; }), true},
        {"new message", composeWindow([](auto& f) { f.subject = "Mittagessen"; }), false},
        {"shorter than every prefix", composeWindow([](auto& f) { f.subject = "Re"; }), false},
        {"prefix inside the subject", composeWindow([](auto& f) { f.subject = "Lunch Re: x"; }), false},
        {"no subject", composeWindow([](auto& f) { f.subject.reset(); }), false},
        {"Mail's strings not loaded", composeWindow([](auto& f) { f.subjectPrefixes.reset(); }), false},
        {"tied, no subject", composeWindow([](auto& f) {
             f.isTied = true;
             f.subject.reset();
         }),
         true},
        {"tied, Send disabled", composeWindow([](auto& f) {
             f.isTied = true;
             f.sendItemEnabled = false;
         }),
         false},
        {"reply in a viewer", composeWindow([](auto& f) { f.windowHasMessageList = true; }), false},
        {"no facts", std::nullopt, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ComposeSend::shouldSendAndArchive(testCase.facts), testCase.shouldSendAndArchive)
            << testCase.name;
    }
}

} // namespace
} // namespace kestrova
