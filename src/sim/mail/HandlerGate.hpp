#pragma once

// The simulated Mail's handlers run on Mail's own queue and on whichever thread calls the fake
// Accessibility or posts a key. A weak reference alone keeps their core alive while they run,
// but not the simulated Mail the core points at: the gate makes the owner's destructor wait for
// the handlers already inside and turn later ones away, so none reaches a Mail being destroyed.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrova::sim {

class HandlerGate {
public:
    /// Answers false once the gate is closed; a true answer is paired with one `leave`.
    bool enter() {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        ++inside_;
        return true;
    }

    void leave() {
        std::lock_guard lock(mutex_);
        if (--inside_ == 0) {
            left_.notify_all();
        }
    }

    /// Turns later handlers away and waits for those inside. A handler that re-enters on its own
    /// thread while the gate closes is turned away too, so it cannot wait on itself.
    void close() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        left_.wait(lock, [this] { return inside_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable left_;
    int inside_ = 0;
    bool closed_ = false;
};

template <class Core> class Gated;

/// A core in use by one handler: empty when the core is gone or its gate closed.
template <class Core> class GatedLease {
public:
    GatedLease() = default;
    explicit GatedLease(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    GatedLease(GatedLease&& other) noexcept = default;
    GatedLease(const GatedLease&) = delete;
    GatedLease& operator=(const GatedLease&) = delete;
    GatedLease& operator=(GatedLease&&) = delete;
    ~GatedLease() {
        if (core_) {
            core_->handlerGate().leave();
        }
    }

    explicit operator bool() const { return core_ != nullptr; }
    Core* operator->() const { return core_.get(); }
    Core& operator*() const { return *core_; }

private:
    std::shared_ptr<Core> core_;
};

/// What a handler holds instead of a weak reference; `lock` passes the gate.
template <class Core> class GatedRef {
public:
    explicit GatedRef(std::weak_ptr<Core> core) : core_(std::move(core)) {}

    GatedLease<Core> lock() const {
        std::shared_ptr<Core> core = core_.lock();
        if (!core || !core->handlerGate().enter()) {
            return {};
        }
        return GatedLease<Core>(std::move(core));
    }

private:
    std::weak_ptr<Core> core_;
};

/// The base of a core whose handlers go through a gate its owner closes before it lets go.
template <class Core> class Gated : public std::enable_shared_from_this<Core> {
public:
    GatedRef<Core> gated() { return GatedRef<Core>(this->weak_from_this()); }
    HandlerGate& handlerGate() { return gate_; }

private:
    HandlerGate gate_;
};

} // namespace kestrova::sim
