#pragma once

// The compose-e-mail service: hands an e-mail with one attachment to the user's own mail program,
// which opens it as a new message. Nothing is sent by this program.

#include "platform/dispatch/WorkQueue.hpp"
#include "platform/process/ProcessRunner.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {

class ComposeEmailService {
public:
    struct Email {
        std::string recipient;
        std::string subject;
        std::filesystem::path attachment;

        bool operator==(const Email&) const = default;
    };
    /// Whether the mail program took the e-mail.
    using Completion = std::function<void(bool handedOver)>;

    virtual ~ComposeEmailService() = default;

    /// Answers on the main queue; never blocks the caller.
    virtual void compose(const Email& email, Completion completion) = 0;
};

/// The desktop's own "xdg-email", found on the search path and started with an argument vector, so
/// blanks or quotes in the subject or the attachment's path stay inside their argument. It has
/// taken the e-mail when it ran and ended with status 0; it may wait for the mail program, so it
/// runs on a worker queue.
class XdgEmailService final : public ComposeEmailService {
public:
    static constexpr std::string_view programName = "xdg-email";

    XdgEmailService(std::shared_ptr<ProcessRunner> runner, std::vector<std::filesystem::path> searchPath,
                    std::shared_ptr<WorkQueue> worker, std::shared_ptr<WorkQueue> mainQueue);

    /// The absolute folders of a PATH value, in order.
    static std::vector<std::filesystem::path> searchPath(std::optional<std::string_view> pathVariable);
    /// The first executable file named `programName` on the search path.
    std::optional<std::filesystem::path> program() const;

    void compose(const Email& email, Completion completion) override;

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::vector<std::filesystem::path> searchPath_;
    std::shared_ptr<WorkQueue> worker_;
    std::shared_ptr<WorkQueue> mainQueue_;
};

} // namespace kestrova::platform
