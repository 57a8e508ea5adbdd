/*
 * Hands an e-mail to the desktop's mail helper without holding up the caller for the helper's run.
 * The helper is looked up on the calling thread, run on the worker queue, and its outcome posted
 * to the main queue.
 */
#include "platform/process/ComposeEmailService.hpp"

#include <unistd.h>

namespace kestrova::platform {

XdgEmailService::XdgEmailService(std::shared_ptr<ProcessRunner> runner,
                                 std::vector<std::filesystem::path> searchPath,
                                 std::shared_ptr<WorkQueue> worker, std::shared_ptr<WorkQueue> mainQueue)
    : runner_(std::move(runner)), searchPath_(std::move(searchPath)), worker_(std::move(worker)),
      mainQueue_(std::move(mainQueue)) {}

std::vector<std::filesystem::path> XdgEmailService::searchPath(std::optional<std::string_view> pathVariable) {
    std::vector<std::filesystem::path> folders;
    std::string_view rest = pathVariable.value_or("");
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // A relative entry would depend on the working folder; it is never searched.
        if (!folder.empty() && folder.front() == '/') {
            folders.emplace_back(folder);
        }
        // The last folder has no colon after it, and `npos + 1` would wrap to 0 and repeat it
        // without end. "/usr/bin::bin:/opt" gives "/usr/bin" and "/opt".
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return folders;
}

std::optional<std::filesystem::path> XdgEmailService::program() const {
    for (const std::filesystem::path& folder : searchPath_) {
        const std::filesystem::path candidate = folder / programName;
        std::error_code error;
        // Folders can pass the `X_OK` test too, hence the regular-file test first. With `error`
        // passed, an entry that is missing or unreadable is skipped instead of throwing.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

void XdgEmailService::compose(const Email& email, Completion completion) {
    const std::optional<std::filesystem::path> found = program();
    if (!found) {
        mainQueue_->async([completion = std::move(completion)] { completion(false); });
        return;
    }
    // The job holds copies and shared pointers, not `this` or `email`, so both may be gone by the
    // time it runs.
    worker_->async([runner = runner_, mainQueue = mainQueue_, program = found->string(),
                    arguments = std::vector<std::string>{"--subject", email.subject, "--attach",
                                                         email.attachment.string(), email.recipient},
                    completion = std::move(completion)] {
        const std::optional<ProcessExit> exit = runner->run(program, arguments);
        // A helper that could not be started and one that ended with another status both answer
        // false.
        const bool handedOver = exit && exit->status == 0;
        mainQueue->async([completion, handedOver] { completion(handedOver); });
    });
}

} // namespace kestrova::platform
