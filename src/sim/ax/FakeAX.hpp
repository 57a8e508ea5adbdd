#pragma once

// A stand-in for the Accessibility interface: per process a tree of nodes whose attributes are
// values or functions, whose actions are handlers and whose children are ordered. Calls cost their
// latency on the clock, bounded by the effective messaging time-out (the element object's own,
// else the process default set through the system-wide element, else 6 s); a latency above it
// costs the time-out and answers -25204. Every element read, and every application element made,
// is a fresh object of its node without a time-out of its own. Thread-safe; the fake's lock is
// never held while a call's cost elapses or while a test's function runs.

#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "sim/ax/FakeAXCall.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::sim {

class FakeAX final : public platform::Accessibility {
public:
    using Getter = std::function<platform::AXValueAnswer()>;
    using Setter = std::function<platform::AXError(const platform::AXValue&)>;
    using ParameterizedGetter = std::function<platform::AXValueAnswer(const platform::AXValue& parameter)>;
    using Action = std::function<platform::AXError()>;
    using ArrayItem = std::function<platform::AXValue(std::int64_t index)>;
    using Attributes = std::map<std::string, platform::AXValue>;

    /// The time-out of a call when neither the element nor the process sets one.
    static constexpr float defaultTimeout = 6.0f;

    /// `currentQueue` names the queue that makes a call, for the call log.
    explicit FakeAX(platform::Clock& clock, std::function<std::string()> currentQueue = {});
    FakeAX(const FakeAX&) = delete;
    FakeAX& operator=(const FakeAX&) = delete;
    ~FakeAX() override;

    // The tree. "AXChildren" and "AXParent" follow the tree unless set otherwise.

    /// The application node of `pid`, made with the role "AXApplication".
    FakeAXNodeId addApplication(std::int32_t pid);
    FakeAXNodeId addChild(FakeAXNodeId parent, Attributes attributes = {});
    /// The node behind the system-wide element.
    FakeAXNodeId systemWide() const { return systemWideId_; }
    void setAttribute(FakeAXNodeId node, const std::string& name, platform::AXValue value);
    void removeAttribute(FakeAXNodeId node, const std::string& name);
    /// An attribute whose value `getter` answers at each read.
    void setGetter(FakeAXNodeId node, const std::string& name, Getter getter);
    /// Makes the attribute settable; `setter` answers each write.
    void setSetter(FakeAXNodeId node, const std::string& name, Setter setter);
    /// An array attribute claiming `count` values, of which only those asked for are built.
    void setArray(FakeAXNodeId node, const std::string& name, std::int64_t count, ArrayItem item);
    void setParameterized(FakeAXNodeId node, const std::string& name, ParameterizedGetter getter);
    void setAction(FakeAXNodeId node, const std::string& name, Action action);

    /// A fresh element object of `node`.
    platform::AXElement element(FakeAXNodeId node) const;
    /// How often the tree was changed at `node` since it was made: each attribute, handler or
    /// action set or removed and each child added counts one.
    std::uint64_t revision(FakeAXNodeId node) const;
    /// The node an element of this fake stands for.
    std::optional<FakeAXNodeId> nodeOf(const platform::AXElement& element) const;

    // What goes wrong.

    /// Seconds each call to `pid` takes; infinity hangs it, so that each call costs its time-out.
    void setLatency(std::int32_t pid, double seconds);
    /// Runs `before` ahead of each press or write to `pid`'s elements, on the caller's thread and
    /// outside the fake's lock: a process answers them only after the input it took before them.
    void setBeforeRequests(std::int32_t pid, std::function<void()> before);
    /// Seconds each call to `node` takes, in place of its process's latency.
    void setNodeLatency(FakeAXNodeId node, double seconds);
    /// Answers `fault.error` to the calls it selects on `node`; the first matching fault wins.
    void injectFault(FakeAXNodeId node, FakeAXFault fault);
    void clearFaults(FakeAXNodeId node);
    /// What a batched read of `node` answers with code 0 instead of one value per name.
    void setBatchAnswer(FakeAXNodeId node, std::optional<platform::AXValue> answer);
    /// Destroys `node` and its subtree: every object of them answers -25202 from now on, and
    /// observers registered on any of them (or on the application, for `node` alone) hear
    /// "AXUIElementDestroyed".
    void destroy(FakeAXNodeId node);
    /// While untrusted, every call that reaches an application answers -25211.
    void setTrusted(bool trusted);
    /// The process default messaging time-out; 0 while none is set.
    float processDefaultTimeout() const { return processDefault_.load(); }

    /// Tells the observers registered for `name` on `node`, or on its application, on their queues.
    void postNotification(FakeAXNodeId node, const std::string& name);

    std::vector<FakeAXCall> callLog() const;
    void clearCallLog();

    // The port.
    bool isProcessTrusted(bool prompt) override;
    platform::AXElement createApplication(std::int32_t pid) override;
    platform::AXElement createSystemWide() override;
    platform::AXError setMessagingTimeout(const platform::AXElement& element, float seconds) override;
    platform::AXAnswer<std::int32_t> pid(const platform::AXElement& element) override;
    platform::AXValueAnswer copyAttributeValue(const platform::AXElement& element,
                                               const std::string& attribute) override;
    platform::AXValueAnswer copyMultipleAttributeValues(const platform::AXElement& element,
                                                        const std::vector<std::string>& attributes) override;
    platform::AXValueAnswer copyAttributeValues(const platform::AXElement& element,
                                                const std::string& attribute, std::int64_t index,
                                                std::int64_t maxValues) override;
    platform::AXAnswer<std::int64_t> attributeValueCount(const platform::AXElement& element,
                                                         const std::string& attribute) override;
    platform::AXAnswer<bool> isAttributeSettable(const platform::AXElement& element,
                                                 const std::string& attribute) override;
    platform::AXError setAttributeValue(const platform::AXElement& element, const std::string& attribute,
                                        const platform::AXValue& value) override;
    platform::AXValueAnswer copyParameterizedAttributeValue(const platform::AXElement& element,
                                                            const std::string& attribute,
                                                            const platform::AXValue& parameter) override;
    platform::AXAnswer<std::vector<std::string>> copyActionNames(const platform::AXElement& element) override;
    platform::AXError performAction(const platform::AXElement& element, const std::string& action) override;
    /// The fake must outlive the observers it makes.
    platform::AXAnswer<std::shared_ptr<platform::AXObserver>>
    createObserver(std::int32_t pid, std::shared_ptr<platform::WorkQueue> queue,
                   platform::AXNotificationHandler handler) override;

    struct Node;
    struct ObserverState;

private:
    class Observer;
    struct Target;
    template <typename Answer> using Prepare = std::function<std::function<Answer()>(Node&)>;

    std::shared_ptr<Node> node(FakeAXNodeId id) const;
    /// The node of `id`, counted as changed.
    std::shared_ptr<Node> changing(FakeAXNodeId id);
    platform::AXElement elementOf(std::shared_ptr<Node> node) const;
    /// Gives every element inside `value` a fresh object.
    platform::AXValue freshened(platform::AXValue value) const;
    Target target(const platform::AXElement& element) const;
    /// One call that messages the application: trust, cost, destruction and faults, then
    /// `prepare`'s answer, logged.
    template <typename Answer>
    Answer messaging(const platform::AXElement& element, FakeAXCallKind kind, const std::string& name,
                     const Prepare<Answer>& prepare);
    /// A log entry for a call starting now.
    FakeAXCall newCall(FakeAXCallKind kind, std::string name = {}) const;
    static FakeAXCall finished(FakeAXCall call, std::int32_t pid, FakeAXNodeId node, float timeout,
                               platform::AXError result);
    void log(FakeAXCall call);
    /// What runs ahead of presses and writes to `node`'s process; called under the lock.
    std::function<void()> beforeRequestsTo(const Node& node) const;
    std::function<platform::AXValueAnswer()> prepareRead(Node& node, const std::string& attribute);
    platform::AXError addRegistration(const std::shared_ptr<ObserverState>& observer,
                                      const platform::AXElement& element, const std::string& notification,
                                      bool add);
    /// Tells the observers registered on `node`, and with `toApplication` those on its application.
    void notifyLocked(const std::shared_ptr<Node>& node, const std::string& name, bool toApplication = true);

    platform::Clock& clock_;
    std::function<std::string()> currentQueue_;
    std::atomic<float> processDefault_{0};
    std::atomic<bool> trusted_{true};

    mutable std::mutex mutex_;
    FakeAXNodeId nextId_ = 1;
    FakeAXNodeId systemWideId_ = 0;
    std::map<FakeAXNodeId, std::shared_ptr<Node>> nodes_;
    std::map<std::int32_t, std::shared_ptr<Node>> applications_;
    std::map<std::int32_t, double> latencies_;
    std::map<std::int32_t, std::function<void()>> beforeRequests_;
    std::vector<std::weak_ptr<ObserverState>> observers_;
    std::vector<FakeAXCall> log_;
};

} // namespace kestrova::sim
