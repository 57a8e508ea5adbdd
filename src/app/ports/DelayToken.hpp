#pragma once

#include <memory>

namespace kestrova {

/// Stops one piece of delayed work before it runs. Copies share the same work; letting every copy
/// go does not cancel it, so work that needs no cancelling can drop its token.
class DelayToken {
public:
    DelayToken() : cancelled_(std::make_shared<bool>(false)) {}

    void cancel() { *cancelled_ = true; }
    bool isCancelled() const { return *cancelled_; }

private:
    // Shared, not atomic: the token and its work live on the main thread.
    std::shared_ptr<bool> cancelled_;
};

} // namespace kestrova
