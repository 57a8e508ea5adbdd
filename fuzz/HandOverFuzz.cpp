// A second start hands its activation token, whatever bytes its launcher gave, to the running copy:
// carried over the notification wire, the running copy's Settings request hears the token exactly
// when it can travel, and hears none otherwise, and the start is never left without a request.

#include "FuzzCheck.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/ports/NotificationMessage.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace kestrova;

/// Delivers each posting as the running copy reads it off a notification socket.
class WireCenter final : public DistributedNotificationCenter {
public:
    bool post(const std::string& name, const std::vector<std::string>& texts) override {
        const NotificationMessage::Message sent{name, texts};
        if (!NotificationMessage::isValid(sent)) {
            return false;
        }
        const NotificationMessage::Reading read =
            NotificationMessage::read(NotificationMessage::encode(sent));
        const auto* message = std::get_if<NotificationMessage::Message>(&read);
        fuzz::require(message != nullptr && *message == sent, "a posting reads back otherwise");
        const auto observer = observers_.find(message->name);
        if (observer == observers_.end()) {
            return false;
        }
        observer->second(message->texts);
        return true;
    }
    void observe(const std::string& name, Handler handler) override { observers_[name] = std::move(handler); }

private:
    std::map<std::string, Handler> observers_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string token(reinterpret_cast<const char*>(bytes), size);
    const ProcessFacts process{
        .pid = 2, .bundle = {.identifier = "org.tallowmere.Kestrova"}, .activationToken = token};
    WireCenter center;
    std::optional<std::optional<std::string>> heard;
    SingleInstance::onShowSettingsRequest(
        center, process.bundle,
        [&heard](const std::optional<std::string>& activationToken) { heard = activationToken; });
    const SingleInstance::HandOver handed = SingleInstance::handOver(process, center);
    fuzz::require(handed.request.has_value() && handed.leftOut.empty(), "a start left without a request");
    fuzz::require(heard.has_value(), "the running copy heard no request");
    const bool travels = NotificationMessage::isValidText(token);
    fuzz::require(*heard == (travels ? std::optional(token) : std::nullopt),
                  "the running copy heard another token");
    return 0;
}
