/*
 * Opens percent-encoded message: URLs through a QtURLOpener and reads the viewer's selection back
 * from the model to see which message they led to. The MailURLHandler is not called directly: it
 * only has to exist, built on the same model, while the opener works.
 */
#include "ui/simulatedmail/MailURLHandler.hpp"

#include "sim/mail/MailScenario.hpp"
#include "ui/ports/QtURLOpener.hpp"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using sim::MailScenario;

constexpr const char* mailLocation = "/Applications/Mail.app";

std::vector<std::string> selection(const sim::MailModel& model) {
    return std::get<sim::MailViewer>(model.state().window(MailScenario::viewer)->content).selection;
}

/// Opens `urls` as message links do and answers what the completion said.
std::optional<std::string> open(QtURLOpener& opener, const std::vector<std::string>& urls) {
    // The placeholder tells a completion that was not run from one that reported success with
    // nullopt. The completion has to run before opener.open returns, as the result is read
    // straight after.
    std::optional<std::string> said = "not called";
    opener.open(urls, mailLocation, [&](std::optional<std::string> error) { said = std::move(error); });
    return said;
}

TEST(MailURLHandler, MailsMessageURLsShowTheirMessageInTheSimulatedMail) {
    sim::MailModel model(MailScenario::defaultMail().state());
    const MailURLHandler handler(model);
    QtURLOpener opener(QtURLOpener::Installed{{"com.apple.mail", mailLocation}});
    EXPECT_EQ(opener.applicationLocation("com.apple.mail"), mailLocation);
    EXPECT_EQ(opener.applicationLocation("com.apple.Safari"), std::nullopt);

    // %3C and %3E decode to the angle brackets that belong to the message ID.
    EXPECT_EQ(open(opener, {"message:%3Clunch%40work.example%3E"}), std::nullopt);
    EXPECT_EQ(selection(model), std::vector<std::string>{"<lunch@work.example>"});
    // Mail answers a URL of a message it does not hold with nothing, as it opened the URL.
    EXPECT_EQ(open(opener, {"message:%3Cgone%40work.example%3E"}), std::nullopt);
    // The earlier selection stays, so an unknown ID does not clear it.
    EXPECT_EQ(selection(model), std::vector<std::string>{"<lunch@work.example>"});

    EXPECT_NE(open(opener, {"message:%zz", "message:%3Cbill%40shop.example%3E"}), std::nullopt)
        << "a URL that does not parse is not opened, the others are";
    EXPECT_EQ(selection(model), std::vector<std::string>{"<bill@shop.example>"});
}

} // namespace
} // namespace kestrova::ui
