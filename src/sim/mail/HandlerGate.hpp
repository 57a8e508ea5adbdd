#pragma once

// The simulated Mail's handlers run on Mail's own queue and on whichever thread calls the fake
// Accessibility or posts a key. A weak reference alone keeps their engine alive while they run,
// but not the simulated Mail the engine points at: the gate makes the owner's destructor wait for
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

template <class Engine> class Gated;

/// An engine in use by one handler: empty when the engine is gone or its gate closed.
template <class Engine> class GatedLease {
public:
    GatedLease() = default;
    explicit GatedLease(std::shared_ptr<Engine> engine) : engine_(std::move(engine)) {}
    GatedLease(GatedLease&& other) noexcept = default;
    GatedLease(const GatedLease&) = delete;
    GatedLease& operator=(const GatedLease&) = delete;
    GatedLease& operator=(GatedLease&&) = delete;
    ~GatedLease() {
        if (engine_) {
            engine_->handlerGate().leave();
        }
    }

    explicit operator bool() const { return engine_ != nullptr; }
    Engine* operator->() const { return engine_.get(); }
    Engine& operator*() const { return *engine_; }

private:
    std::shared_ptr<Engine> engine_;
};

/// What a handler holds instead of a weak reference; `lock` passes the gate.
template <class Engine> class GatedRef {
public:
    explicit GatedRef(std::weak_ptr<Engine> engine) : engine_(std::move(engine)) {}

    GatedLease<Engine> lock() const {
        std::shared_ptr<Engine> engine = engine_.lock();
        if (!engine || !engine->handlerGate().enter()) {
            return {};
        }
        return GatedLease<Engine>(std::move(engine));
    }

private:
    std::weak_ptr<Engine> engine_;
};

/// The base of an engine whose handlers go through a gate its owner closes before it lets go.
template <class Engine> class Gated : public std::enable_shared_from_this<Engine> {
public:
    GatedRef<Engine> gated() { return GatedRef<Engine>(this->weak_from_this()); }
    HandlerGate& handlerGate() { return gate_; }

private:
    HandlerGate gate_;
};

} // namespace kestrova::sim
