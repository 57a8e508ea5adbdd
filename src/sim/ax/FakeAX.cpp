/*
 * Plays the accessibility system in memory: a tree of nodes that tests shape through ids, and the
 * platform's calls that read it through elements. An element shares ownership of its node, so it
 * can still be asked after the node is destroyed and then gets an error. Most calls pass through
 * messaging, which waits on the clock, prepares the answer under mutex_ and computes it after the
 * lock is released, so that handlers may call the fake again. Notifications go to the observers'
 * queues, and the platform calls leave an entry in the log with their result.
 */
#include "sim/ax/FakeAX.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrova::sim {

using platform::AXAnswer;
using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using platform::AXValueAnswer;
namespace code = platform::AXErrorCode;

// The state behind the elements of one place in the tree. It is read and changed under the fake's
// lock, apart from id, pid and systemWide, which are set at creation and stay as they are.
struct FakeAX::Node {
    // A value comes from one of three sources, and prepareRead tries them in the order getter,
    // array, value. The methods that set one source clear the others but keep the setter.
    struct Attribute {
        std::optional<AXValue> value;
        Getter getter;
        Setter setter;
        std::optional<std::int64_t> arrayCount;
        ArrayItem arrayItem;
    };

    FakeAXNodeId id = 0;
    std::int32_t pid = 0;
    bool systemWide = false;
    /// An application element made for a pid that has no application (yet).
    bool noProcess = false;
    // Not reset once set: for a destroyed application addApplication makes a new node instead.
    bool destroyed = false;
    // Counts changes to attributes, parameterized getters and actions, and children added. Faults,
    // latencies and batch answers leave it alone.
    std::uint64_t revision = 0;
    // Weak because the parent owns its children; a strong link back would keep both alive for
    // good.
    std::weak_ptr<Node> parent;
    std::vector<std::shared_ptr<Node>> children;
    std::map<std::string, Attribute> attributes;
    std::map<std::string, ParameterizedGetter> parameterized;
    std::map<std::string, Action> actions;
    std::vector<FakeAXFault> faults;
    // When set, it takes the place of the latency of the whole pid, even when it is 0.
    std::optional<double> latency;
    // The outer optional says whether a batch answer was set, the inner one is that answer. A set
    // but empty answer makes the batch call succeed without a value.
    std::optional<std::optional<AXValue>> batchAnswer;

    // The first matching fault in the order of injection wins, and a fault without call or name
    // matches any. The pointer leads into the vector, so it is good only while the lock is held.
    const FakeAXFault* fault(FakeAXCallKind kind, const std::string& name) const {
        for (const FakeAXFault& fault : faults) {
            if ((!fault.call || *fault.call == kind) && (!fault.name || *fault.name == name)) {
                return &fault;
            }
        }
        return nullptr;
    }
};

// Shared by the Observer handle and the deliveries still waiting in a queue, while observers_
// holds it weakly. It thus lives until the handle and its last delivery are gone.
struct FakeAX::ObserverState {
    std::int32_t pid = 0;
    std::shared_ptr<platform::WorkQueue> queue;
    platform::AXNotificationHandler handler;
    // Atomic because stop() clears it without the lock, and the queued deliveries read it without
    // the lock too.
    std::atomic<bool> active{true};
    /// Guarded by the fake's lock.
    std::vector<std::pair<std::weak_ptr<Node>, std::string>> registrations;
};

// What a call needs to know of its element, copied out under the lock so that the waiting can
// happen without it. An empty node means the element does not belong to a fake.
struct FakeAX::Target {
    std::shared_ptr<Node> node;
    float timeout = defaultTimeout;
    double latency = 0;
    bool noProcess = false;
};

namespace {

// Ties an element to its node and keeps the node alive. Several objects may stand for one node, so
// sameness is decided by the node and not by the object.
class ElementObject final : public platform::AXElementObject {
public:
    explicit ElementObject(std::shared_ptr<FakeAX::Node> node) : node_(std::move(node)) {}

    bool isSameElement(const AXElementObject& other) const override {
        // The cast gives null for an element of another kind, which therefore counts as different.
        const auto* fake = dynamic_cast<const ElementObject*>(&other);
        return fake != nullptr && fake->node_ == node_;
    }
    const std::shared_ptr<FakeAX::Node>& node() const { return node_; }

private:
    std::shared_ptr<FakeAX::Node> node_;
};

// Keeps the count apart from the items, so that a count or a short range can be answered without
// building the whole array.
struct ArrayRead {
    AXError error = code::success;
    std::int64_t count = 0;
    FakeAX::ArrayItem item;
};

// {"AXRole", "AXTitle"} gives "AXRole,AXTitle". This text is the name under which a batch call is
// logged and compared with faults.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

// Makes a computation that gives just this error and no value, in the same form as a real read, so
// a prepare step can return either.
template <typename Answer> std::function<Answer()> answering(AXError error) {
    return [error] {
        Answer answer;
        answer.error = error;
        return answer;
    };
}

} // namespace

// The handle a subscriber holds. Adding and removing go through the fake by reference, so the fake
// must still exist then; stop() and the destructor touch only the shared state.
class FakeAX::Observer final : public platform::AXObserver {
public:
    Observer(FakeAX& fake, std::shared_ptr<ObserverState> state) : fake_(fake), state_(std::move(state)) {}
    ~Observer() override { stop(); }

    AXError addNotification(const AXElement& element, const std::string& notification) override {
        return fake_.addRegistration(state_, element, notification, true);
    }
    AXError removeNotification(const AXElement& element, const std::string& notification) override {
        return fake_.addRegistration(state_, element, notification, false);
    }
    // Deliveries already queued look at this flag again before they call the handler, so those
    // that start after the stop are dropped.
    void stop() override { state_->active = false; }

private:
    FakeAX& fake_;
    std::shared_ptr<ObserverState> state_;
};

FakeAX::FakeAX(platform::Clock& clock, std::function<std::string()> currentQueue)
    : clock_(clock), currentQueue_(std::move(currentQueue)) {
    auto systemWide = std::make_shared<Node>();
    // One id goes to both the node and systemWideId_, by which createSystemWide finds the node
    // later. Its pid stays 0.
    systemWide->id = systemWideId_ = nextId_++;
    systemWide->systemWide = true;
    nodes_.emplace(systemWide->id, systemWide);
}

FakeAX::~FakeAX() = default;

// The tree

FakeAXNodeId FakeAX::addApplication(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    auto& application = applications_[pid];
    // A node that createApplication made earlier for this pid is kept, so its elements come to
    // life. A destroyed one is replaced under a new id, and elements of the old node go on
    // answering invalidUIElement.
    if (!application || application->destroyed) {
        application = std::make_shared<Node>();
        application->id = nextId_++;
        application->pid = pid;
        nodes_.emplace(application->id, application);
    }
    // An element made for the pid before the application came now reaches it.
    application->noProcess = false;
    // Set on every call, also for an application that was already there.
    application->attributes["AXRole"].value = AXValue("AXApplication");
    return application->id;
}

FakeAXNodeId FakeAX::addChild(FakeAXNodeId parentId, Attributes attributes) {
    std::lock_guard lock(mutex_);
    // An unknown id throws std::out_of_range here, before anything has changed.
    const std::shared_ptr<Node> parent = nodes_.at(parentId);
    auto child = std::make_shared<Node>();
    child->id = nextId_++;
    // The child takes over the pid, so latencies and observers set for the process cover the whole
    // subtree.
    child->pid = parent->pid;
    child->parent = parent;
    for (auto& [name, value] : attributes) {
        child->attributes[name].value = std::move(value);
    }
    parent->children.push_back(child);
    ++parent->revision;
    nodes_.emplace(child->id, child);
    return child->id;
}

// Expects the caller to hold the lock. Destroyed nodes stay in nodes_, so their ids can still be
// looked up; an id that was never given out throws.
std::shared_ptr<FakeAX::Node> FakeAX::node(FakeAXNodeId id) const {
    return nodes_.at(id);
}

std::shared_ptr<FakeAX::Node> FakeAX::changing(FakeAXNodeId id) {
    std::shared_ptr<Node> changed = node(id);
    // Counted before the caller makes its change. As both happen under one lock, revision() cannot
    // see the state in between.
    ++changed->revision;
    return changed;
}

void FakeAX::setAttribute(FakeAXNodeId id, const std::string& name, AXValue value) {
    std::lock_guard lock(mutex_);
    Node::Attribute& attribute = changing(id)->attributes[name];
    attribute.value = std::move(value);
    attribute.getter = nullptr;
    // Without a count the item function left behind is not read any more.
    attribute.arrayCount.reset();
}

void FakeAX::removeAttribute(FakeAXNodeId id, const std::string& name) {
    std::lock_guard lock(mutex_);
    // Takes the setter away too. For AXChildren and AXParent the answer from the tree shows again.
    changing(id)->attributes.erase(name);
}

void FakeAX::setGetter(FakeAXNodeId id, const std::string& name, Getter getter) {
    std::lock_guard lock(mutex_);
    Node::Attribute& attribute = changing(id)->attributes[name];
    // The getter runs anew for each read, after the lock is released, so it may call the fake
    // itself.
    attribute.getter = std::move(getter);
    attribute.value.reset();
    attribute.arrayCount.reset();
}

void FakeAX::setSetter(FakeAXNodeId id, const std::string& name, Setter setter) {
    std::lock_guard lock(mutex_);
    // On an attribute not yet known this makes an entry without a value. Reading it then gives
    // noValue, and for AXChildren or AXParent it hides the answer from the tree.
    changing(id)->attributes[name].setter = std::move(setter);
}

void FakeAX::setArray(FakeAXNodeId id, const std::string& name, std::int64_t count, ArrayItem item) {
    std::lock_guard lock(mutex_);
    Node::Attribute& attribute = changing(id)->attributes[name];
    // Only the count and the function are kept; items are made when a read asks for them.
    attribute.arrayCount = count;
    attribute.arrayItem = std::move(item);
    attribute.value.reset();
    attribute.getter = nullptr;
}

void FakeAX::setParameterized(FakeAXNodeId id, const std::string& name, ParameterizedGetter getter) {
    std::lock_guard lock(mutex_);
    // Kept in a map of its own, so a plain attribute of the same name is not affected.
    changing(id)->parameterized[name] = std::move(getter);
}

void FakeAX::setAction(FakeAXNodeId id, const std::string& name, Action action) {
    std::lock_guard lock(mutex_);
    changing(id)->actions[name] = std::move(action);
}

std::uint64_t FakeAX::revision(FakeAXNodeId id) const {
    std::lock_guard lock(mutex_);
    return node(id)->revision;
}

AXElement FakeAX::element(FakeAXNodeId id) const {
    std::lock_guard lock(mutex_);
    return elementOf(node(id));
}

// Needs no lock, because a node's id is fixed before an element of it is handed out. An element of
// another kind gives nothing.
std::optional<FakeAXNodeId> FakeAX::nodeOf(const AXElement& element) const {
    if (const auto* object = element.objectAs<ElementObject>()) {
        return object->node()->id;
    }
    return std::nullopt;
}

AXElement FakeAX::elementOf(std::shared_ptr<Node> node) const {
    return AXElement(std::make_shared<ElementObject>(std::move(node)));
}

// Replaces the fake's elements in a value, at any depth of arrays and dictionaries, with new
// objects for the same nodes. A messaging timeout stored on the object that a test put into the
// tree thus does not travel with the answer. Other values pass unchanged.
AXValue FakeAX::freshened(AXValue value) const {
    if (const AXElement* element = value.as<AXElement>()) {
        if (const auto* object = element->objectAs<ElementObject>()) {
            return elementOf(object->node());
        }
    } else if (auto* array = std::get_if<AXValue::Array>(&value.value())) {
        for (AXValue& entry : *array) {
            entry = freshened(std::move(entry));
        }
    } else if (auto* dictionary = std::get_if<AXValue::Dictionary>(&value.value())) {
        for (auto& [name, entry] : *dictionary) {
            entry = freshened(std::move(entry));
        }
    }
    return value;
}

// What goes wrong

void FakeAX::setLatency(std::int32_t pid, double seconds) {
    std::lock_guard lock(mutex_);
    latencies_[pid] = seconds;
}

void FakeAX::setBeforeRequests(std::int32_t pid, std::function<void()> before) {
    std::lock_guard lock(mutex_);
    beforeRequests_[pid] = std::move(before);
}

// Returns a copy, taken under the caller's lock, so that it can run without the lock. Setting a
// value and performing an action use it; reads do not.
std::function<void()> FakeAX::beforeRequestsTo(const Node& node) const {
    const auto found = beforeRequests_.find(node.pid);
    return found == beforeRequests_.end() ? nullptr : found->second;
}

void FakeAX::setNodeLatency(FakeAXNodeId id, double seconds) {
    std::lock_guard lock(mutex_);
    node(id)->latency = seconds;
}

void FakeAX::injectFault(FakeAXNodeId id, FakeAXFault fault) {
    std::lock_guard lock(mutex_);
    // Faults add up, and an earlier one that matches hides those after it.
    node(id)->faults.push_back(std::move(fault));
}

void FakeAX::clearFaults(FakeAXNodeId id) {
    std::lock_guard lock(mutex_);
    node(id)->faults.clear();
}

void FakeAX::setBatchAnswer(FakeAXNodeId id, std::optional<AXValue> answer) {
    std::lock_guard lock(mutex_);
    // Assigning sets the outer optional even when the answer is empty, so passing no value does
    // not switch the batch answer off.
    node(id)->batchAnswer = std::move(answer);
}

void FakeAX::destroy(FakeAXNodeId id) {
    std::lock_guard lock(mutex_);
    const std::shared_ptr<Node> root = node(id);
    // Sent while the root is still linked to its parent, since notifyLocked climbs the parent
    // links to find the application.
    notifyLocked(root, "AXUIElementDestroyed");
    // A stack instead of recursion: it takes the root first, then the nodes below it until none is
    // left.
    std::vector<std::shared_ptr<Node>> pending{root};
    while (!pending.empty()) {
        std::shared_ptr<Node> next = std::move(pending.back());
        pending.pop_back();
        // Each element goes with its own notice; the application hears of the root only.
        if (next != root) {
            notifyLocked(next, "AXUIElementDestroyed", false);
        }
        next->destroyed = true;
        pending.insert(pending.end(), next->children.begin(), next->children.end());
    }
    if (const auto parent = root->parent.lock()) {
        // Only the root leaves its parent's list. The links below it stay, but those nodes are
        // marked and answer invalidUIElement.
        std::erase(parent->children, root);
    }
}

void FakeAX::setTrusted(bool trusted) {
    trusted_ = trusted;
}

void FakeAX::postNotification(FakeAXNodeId id, const std::string& name) {
    std::lock_guard lock(mutex_);
    notifyLocked(node(id), name);
}

// Expects the caller to hold the lock. The handler is not called here but handed to the observer's
// queue, which must not run the work at once, or the handler would run under the lock.
void FakeAX::notifyLocked(const std::shared_ptr<Node>& node, const std::string& name, bool toApplication) {
    std::shared_ptr<Node> application = node;
    // Climbs to the topmost node, the application for a linked element. A registration there hears
    // of the whole tree below it.
    while (const auto parent = application->parent.lock()) {
        application = parent;
    }
    if (!toApplication) {
        // Makes both comparisons below look at the node itself, so registrations on the
        // application do not match.
        application = node;
    }
    // Observers leave no word when they go; their expired entries are swept out here.
    std::erase_if(observers_, [](const std::weak_ptr<ObserverState>& weak) { return weak.expired(); });
    for (const auto& weak : observers_) {
        const auto observer = weak.lock();
        if (!observer || !observer->active || observer->pid != node->pid) {
            continue;
        }
        // any_of gives one delivery per observer, even if it registered for both the element and
        // its application.
        const bool registered = std::any_of(
            observer->registrations.begin(), observer->registrations.end(), [&](const auto& entry) {
                const auto target = entry.first.lock();
                return entry.second == name && (target == node || target == application);
            });
        if (registered) {
            // The captured state outlives the Observer handle if need be, and the flag is read
            // again when the work runs, since the observer may have stopped in the meantime.
            observer->queue->async([observer, element = elementOf(node), name] {
                if (observer->active) {
                    observer->handler(element, name);
                }
            });
        }
    }
}

// The call log

std::vector<FakeAXCall> FakeAX::callLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void FakeAX::clearCallLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// Time and queue are taken now. In messaging this comes before the wait, so the entry shows when
// the call began.
FakeAXCall FakeAX::newCall(FakeAXCallKind kind, std::string name) const {
    FakeAXCall call;
    call.time = clock_.now().secondsSince2001;
    call.queue = currentQueue_ ? currentQueue_() : std::string();
    call.call = kind;
    call.attribute = std::move(name);
    return call;
}

// Fills in the rest of an entry for the calls that do not go through messaging.
FakeAXCall FakeAX::finished(FakeAXCall call, std::int32_t pid, FakeAXNodeId node, float timeout,
                            AXError result) {
    call.pid = pid;
    call.node = node;
    call.timeout = timeout;
    call.result = result;
    return call;
}

// Takes the lock itself, so callers release it first. Entries are added when a call ends: a call
// made from inside a getter stands before the one that ran the getter.
void FakeAX::log(FakeAXCall call) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(call));
}

// The calls

FakeAX::Target FakeAX::target(const AXElement& element) const {
    Target target;
    const auto* object = element.objectAs<ElementObject>();
    if (object == nullptr) {
        return target;
    }
    target.node = object->node();
    target.noProcess = target.node->noProcess;
    const float own = element.object().messagingTimeout();
    const float processDefault = processDefault_.load();
    // The element's own timeout goes first, then the one set for the process, then the built-in
    // default; 0 means not set. With 0 on the element and 2 for the process the result is 2.
    target.timeout = own > 0 ? own : processDefault > 0 ? processDefault : defaultTimeout;
    if (target.node->latency) {
        // The system-wide node has pid 0 but belongs to no process, so a latency stored for pid 0
        // is not applied to it.
        target.latency = *target.node->latency;
    } else if (const auto latency = latencies_.find(target.node->pid);
               latency != latencies_.end() && !target.node->systemWide) {
        target.latency = latency->second;
    }
    return target;
}

// The common path of the calls that reach into a process. The checks run in a fixed order:
// permission, kind of element, missing process, timeout, destroyed node, injected fault. Only when
// all are passed does `prepare` run, under the lock, and the function it returns computes the
// answer without the lock.
template <typename Answer>
Answer FakeAX::messaging(const AXElement& element, FakeAXCallKind kind, const std::string& name,
                         const Prepare<Answer>& prepare) {
    FakeAXCall call = newCall(kind, name);
    Answer answer;
    Target target;
    {
        std::lock_guard lock(mutex_);
        target = this->target(element);
    }
    if (!trusted_) {
        answer.error = code::apiDisabled;
    } else if (!target.node) {
        answer.error = code::illegalArgument;
    } else {
        call.pid = target.node->pid;
        call.node = target.node->id;
        call.timeout = target.timeout;
        // A pid without an application fails at once, without waiting for the latency.
        if (target.noProcess) {
            answer.error = code::cannotComplete;
        } else {
            // With a timeout of 1.5 a latency of 2 sleeps 1.5 seconds and fails, while a latency
            // of 1 sleeps 1 second and goes on. NaN stands for no answer at all and needs its own
            // test, as it compares false with everything.
            const bool hung =
                target.latency > static_cast<double>(target.timeout) || std::isnan(target.latency);
            // Slept without the lock, so other threads can use and change the tree in the
            // meantime.
            clock_.sleep(hung ? static_cast<double>(target.timeout) : target.latency);
            std::function<Answer()> compute;
            if (hung) {
                answer.error = code::cannotComplete;
            } else {
                std::lock_guard lock(mutex_);
                // Looked at after the wait, so an element destroyed during it is reported as
                // invalid.
                if (target.node->destroyed) {
                    answer.error = code::invalidUIElement;
                } else if (const FakeAXFault* fault = target.node->fault(kind, name)) {
                    answer.error = fault->error;
                } else {
                    // The node may change as soon as the lock is released, so the returned
                    // function must work on copies taken here.
                    compute = prepare(*target.node);
                }
            }
            if (compute) {
                // Runs test code such as getters, setters and actions. Under the lock their calls
                // back into the fake would block.
                answer = compute();
            }
        }
    }
    call.result = answer.error;
    log(std::move(call));
    return answer;
}

// Expects the caller to hold the lock and returns a function that works on copies. Attributes set
// on the node come before the answers that the tree itself gives.
std::function<AXValueAnswer()> FakeAX::prepareRead(Node& node, const std::string& name) {
    const auto found = node.attributes.find(name);
    if (found == node.attributes.end()) {
        if (name == "AXChildren" && !node.systemWide) {
            // The list is fixed now; children added before the function runs do not appear in it.
            AXValue::Array children;
            for (const auto& child : node.children) {
                children.emplace_back(elementOf(child));
            }
            return [children = AXValue(std::move(children))] {
                return AXValueAnswer{code::success, children};
            };
        }
        if (name == "AXParent" && !node.systemWide) {
            // The topmost node supports the attribute but has no parent, hence noValue and not
            // attributeUnsupported.
            const auto parent = node.parent.lock();
            if (!parent) {
                return answering<AXValueAnswer>(code::noValue);
            }
            return [parent = AXValue(elementOf(parent))] { return AXValueAnswer{code::success, parent}; };
        }
        return answering<AXValueAnswer>(code::attributeUnsupported);
    }
    const Node::Attribute& attribute = found->second;
    if (attribute.getter) {
        return attribute.getter;
    }
    if (attribute.arrayCount) {
        // Reading the whole attribute makes every item, so a count of 3 calls item with 0, 1 and
        // 2.
        return [count = *attribute.arrayCount, item = attribute.arrayItem] {
            AXValue::Array values;
            for (std::int64_t index = 0; index < count; ++index) {
                values.push_back(item(index));
            }
            return AXValueAnswer{code::success, AXValue(std::move(values))};
        };
    }
    if (attribute.value) {
        return [value = *attribute.value] { return AXValueAnswer{code::success, value}; };
    }
    return answering<AXValueAnswer>(code::noValue); // written only
}

namespace {

// An array attribute's values as they stand, built one by one when asked.
std::function<ArrayRead()> arrayOf(std::function<AXValueAnswer()> read) {
    // A successful read without a value becomes noValue, and a value that is no array becomes
    // illegalArgument, so a caller needs to look at the error alone.
    return [read = std::move(read)] {
        const AXValueAnswer answer = read();
        if (answer.error != code::success) {
            return ArrayRead{answer.error, 0, {}};
        }
        if (!answer.value) {
            return ArrayRead{code::noValue, 0, {}};
        }
        const auto* array = answer.value->as<AXValue::Array>();
        if (array == nullptr) {
            return ArrayRead{code::illegalArgument, 0, {}};
        }
        // Shared so that copies of the item function use one array, which lives on after the
        // answer it came from is gone.
        auto values = std::make_shared<AXValue::Array>(*array);
        return ArrayRead{code::success, static_cast<std::int64_t>(values->size()),
                         [values](std::int64_t index) { return (*values)[static_cast<std::size_t>(index)]; }};
    };
}

} // namespace

bool FakeAX::isProcessTrusted(bool) {
    // The logged result is success either way; whether the process has permission is told by the
    // return value.
    log(finished(newCall(FakeAXCallKind::isProcessTrusted, {}), 0, 0, 0, code::success));
    return trusted_;
}

AXElement FakeAX::createApplication(std::int32_t pid) {
    std::shared_ptr<Node> application;
    {
        std::lock_guard lock(mutex_);
        auto& known = applications_[pid];
        if (!known) {
            known = std::make_shared<Node>();
            known->id = nextId_++;
            known->pid = pid;
            known->noProcess = true;
            nodes_.emplace(known->id, known);
        }
        application = known;
    }
    log(finished(newCall(FakeAXCallKind::createApplication, {}), pid, application->id, 0, code::success));
    return elementOf(application);
}

AXElement FakeAX::createSystemWide() {
    std::shared_ptr<Node> systemWide;
    {
        std::lock_guard lock(mutex_);
        systemWide = node(systemWideId_);
    }
    log(finished(newCall(FakeAXCallKind::createSystemWide, {}), 0, systemWide->id, 0, code::success));
    return elementOf(systemWide);
}

AXError FakeAX::setMessagingTimeout(const AXElement& element, float seconds) {
    const auto* object = element.objectAs<ElementObject>();
    AXError result = code::success;
    // Written as a negated comparison so that NaN is refused along with negative numbers.
    if (object == nullptr || !(seconds >= 0) || std::isinf(seconds)) {
        result = code::illegalArgument;
    } else {
        element.object().storeMessagingTimeout(seconds);
        // On the system-wide element the timeout also becomes the default for elements without one
        // of their own. Setting 0 brings back the built-in default.
        if (object->node()->systemWide) {
            processDefault_ = seconds;
        }
    }
    log(finished(newCall(FakeAXCallKind::setMessagingTimeout, {}),
                 object != nullptr ? object->node()->pid : 0, object != nullptr ? object->node()->id : 0,
                 seconds, result));
    return result;
}

// Answered from the node alone: no latency, no injected faults, and an element without a process
// still gives its pid. Only the check for a destroyed node can make an ordinary element fail once
// permission is given.
AXAnswer<std::int32_t> FakeAX::pid(const AXElement& element) {
    AXAnswer<std::int32_t> answer;
    Target target;
    {
        std::lock_guard lock(mutex_);
        target = this->target(element);
        if (!trusted_) {
            answer.error = code::apiDisabled;
        } else if (!target.node || target.node->systemWide) {
            answer.error = code::illegalArgument;
        } else if (target.node->destroyed) {
            answer.error = code::invalidUIElement;
        } else {
            answer.value = target.node->pid;
        }
    }
    log(finished(newCall(FakeAXCallKind::pid, {}), target.node ? target.node->pid : 0,
                 target.node ? target.node->id : 0, 0, answer.error));
    return answer;
}

AXValueAnswer FakeAX::copyAttributeValue(const AXElement& element, const std::string& attribute) {
    return messaging<AXValueAnswer>(element, FakeAXCallKind::copyAttributeValue, attribute, [&](Node& node) {
        // The value is freshened after the read, so elements that a getter returns are covered
        // too.
        return std::function<AXValueAnswer()>([this, read = prepareRead(node, attribute)] {
            AXValueAnswer answer = read();
            if (answer.value) {
                answer.value = freshened(std::move(*answer.value));
            }
            return answer;
        });
    });
}

AXValueAnswer FakeAX::copyMultipleAttributeValues(const AXElement& element,
                                                  const std::vector<std::string>& attributes) {
    const auto kind = FakeAXCallKind::copyMultipleAttributeValues;
    return messaging<AXValueAnswer>(element, kind, joined(attributes), [&](Node& node) {
        if (node.batchAnswer) {
            // Takes the place of the whole answer and is returned as it was set, whatever
            // attributes were asked for.
            return std::function<AXValueAnswer()>([answer = *node.batchAnswer] {
                return AXValueAnswer{code::success, answer};
            });
        }
        std::vector<std::function<AXValueAnswer()>> reads;
        for (const std::string& name : attributes) {
            // messaging has already compared the faults with the joined names. Here each name is
            // tested alone, so a fault on "AXTitle" in a batch with "AXRole" spoils one slot. In a
            // batch of just "AXTitle" the joined text is the same name, and the whole call fails.
            const FakeAXFault* fault = node.fault(kind, name);
            reads.push_back(fault != nullptr ? answering<AXValueAnswer>(fault->error)
                                             : prepareRead(node, name));
        }
        return std::function<AXValueAnswer()>([this, reads = std::move(reads)] {
            // Slots keep the order of the names asked for. A failed read puts its error into its
            // slot and a missing value becomes AXNull, while the call as a whole succeeds.
            AXValue::Array slots;
            for (const auto& read : reads) {
                const AXValueAnswer answer = read();
                if (answer.error != code::success) {
                    slots.emplace_back(platform::AXErrorValue{answer.error});
                } else {
                    slots.push_back(answer.value ? freshened(*answer.value) : AXValue(platform::AXNull{}));
                }
            }
            return AXValueAnswer{code::success, AXValue(std::move(slots))};
        });
    });
}

AXValueAnswer FakeAX::copyAttributeValues(const AXElement& element, const std::string& attribute,
                                          std::int64_t index, std::int64_t maxValues) {
    return messaging<AXValueAnswer>(element, FakeAXCallKind::copyAttributeValues, attribute, [&](Node& node) {
        std::function<ArrayRead()> array;
        const auto found = node.attributes.find(attribute);
        if (found != node.attributes.end() && found->second.arrayCount) {
            // For an array set by count the items are made one by one, so a short range of a huge
            // array stays cheap.
            array = [count = *found->second.arrayCount, item = found->second.arrayItem] {
                return ArrayRead{code::success, count, item};
            };
        } else {
            array = arrayOf(prepareRead(node, attribute));
        }
        return std::function<AXValueAnswer()>([this, array = std::move(array), index, maxValues] {
            const ArrayRead read = array();
            if (read.error != code::success) {
                return AXValueAnswer{read.error, std::nullopt};
            }
            // As on the platform: an empty array has no index 0, and no array has one past its end.
            if (index < 0 || maxValues <= 0 || index >= read.count) {
                return AXValueAnswer{code::illegalArgument, std::nullopt};
            }
            AXValue::Array values;
            // With index 8, maxValues 5 and 10 items the end is 8 + min(5, 2) = 10, which gives
            // items 8 and 9. Taking the minimum first keeps the sum from overflowing when
            // maxValues is very large.
            const std::int64_t end = index + std::min(maxValues, read.count - index);
            for (std::int64_t at = index; at < end; ++at) {
                values.push_back(freshened(read.item(at)));
            }
            return AXValueAnswer{code::success, AXValue(std::move(values))};
        });
    });
}

AXAnswer<std::int64_t> FakeAX::attributeValueCount(const AXElement& element, const std::string& attribute) {
    using Answer = AXAnswer<std::int64_t>;
    return messaging<Answer>(element, FakeAXCallKind::attributeValueCount, attribute, [&](Node& node) {
        const auto found = node.attributes.find(attribute);
        if (found != node.attributes.end() && found->second.arrayCount) {
            // The count is known without making a single item.
            return std::function<Answer()>([count = *found->second.arrayCount] {
                return Answer{code::success, count};
            });
        }
        // Other attributes have to be read in full to be counted. If that fails, the error is
        // passed on with a count of 0.
        return std::function<Answer()>([array = arrayOf(prepareRead(node, attribute))] {
            const ArrayRead read = array();
            return Answer{read.error, read.count};
        });
    });
}

AXAnswer<bool> FakeAX::isAttributeSettable(const AXElement& element, const std::string& attribute) {
    using Answer = AXAnswer<bool>;
    return messaging<Answer>(element, FakeAXCallKind::isAttributeSettable, attribute, [&](Node& node) {
        const auto found = node.attributes.find(attribute);
        if (found != node.attributes.end()) {
            // An attribute set on the node is settable exactly when it has a setter, whether or
            // not it has a value.
            return std::function<Answer()>([settable = static_cast<bool>(found->second.setter)] {
                return Answer{code::success, settable};
            });
        }
        return std::function<Answer()>([read = prepareRead(node, attribute)] {
            // Without an entry the read is done only for its error. AXChildren and AXParent exist
            // and cannot be set; noValue, as for the parent of an application, still means the
            // attribute exists.
            const AXError error = read().error;
            return Answer{error == code::noValue ? code::success : error, false};
        });
    });
}

AXError FakeAX::setAttributeValue(const AXElement& element, const std::string& attribute,
                                  const AXValue& value) {
    using Answer = AXAnswer<std::monostate>;
    return messaging<Answer>(element, FakeAXCallKind::setAttributeValue, attribute,
                             [&](Node& node) {
                                 const auto found = node.attributes.find(attribute);
                                 if (found == node.attributes.end()) {
                                     return answering<Answer>(code::attributeUnsupported);
                                 }
                                 // The attribute exists but cannot be written, which is a
                                 // different error from an unknown one.
                                 if (!found->second.setter) {
                                     return answering<Answer>(code::illegalArgument);
                                 }
                                 return std::function<Answer()>(
                                     [before = beforeRequestsTo(node), setter = found->second.setter, value] {
                                         // Runs just before the setter and without the lock, so it
                                         // may change the tree first. The setter was copied
                                         // earlier and is called even if this step replaces it.
                                         if (before) {
                                             before();
                                         }
                                         // The stored value is not touched here: the setter
                                         // decides what the write does and which error the caller
                                         // gets.
                                         return Answer{setter(value), {}};
                                     });
                             })
        .error;
}

AXValueAnswer FakeAX::copyParameterizedAttributeValue(const AXElement& element, const std::string& attribute,
                                                      const AXValue& parameter) {
    const auto kind = FakeAXCallKind::copyParameterizedAttributeValue;
    return messaging<AXValueAnswer>(element, kind, attribute, [&](Node& node) {
        const auto found = node.parameterized.find(attribute);
        // There are no built-in answers for these, so a name without a getter is unsupported.
        if (found == node.parameterized.end()) {
            return answering<AXValueAnswer>(code::attributeUnsupported);
        }
        return std::function<AXValueAnswer()>([this, getter = found->second, parameter] {
            AXValueAnswer answer = getter(parameter);
            if (answer.value) {
                answer.value = freshened(std::move(*answer.value));
            }
            return answer;
        });
    });
}

AXAnswer<std::vector<std::string>> FakeAX::copyActionNames(const AXElement& element) {
    using Answer = AXAnswer<std::vector<std::string>>;
    return messaging<Answer>(element, FakeAXCallKind::copyActionNames, {}, [&](Node& node) {
        std::vector<std::string> names;
        // The names come in the order of the map, which is sorted, not in the order they were set.
        // A node without actions gives an empty list and success.
        for (const auto& [name, action] : node.actions) {
            names.push_back(name);
        }
        return std::function<Answer()>([names = std::move(names)] { return Answer{code::success, names}; });
    });
}

AXError FakeAX::performAction(const AXElement& element, const std::string& action) {
    using Answer = AXAnswer<std::monostate>;
    return messaging<Answer>(element, FakeAXCallKind::performAction, action,
                             [&](Node& node) {
                                 const auto found = node.actions.find(action);
                                 if (found == node.actions.end()) {
                                     return answering<Answer>(code::actionUnsupported);
                                 }
                                 // As with setting a value, the hook and the handler are copies
                                 // that run without the lock, so an action may destroy its own
                                 // element.
                                 return std::function<Answer()>(
                                     [before = beforeRequestsTo(node), handler = found->second] {
                                         if (before) {
                                             before();
                                         }
                                         return Answer{handler(), {}};
                                     });
                             })
        .error;
}

// The pid is not compared with the known applications, so an observer can be made before its
// application is added.
AXAnswer<std::shared_ptr<platform::AXObserver>>
FakeAX::createObserver(std::int32_t pid, std::shared_ptr<platform::WorkQueue> queue,
                       platform::AXNotificationHandler handler) {
    AXAnswer<std::shared_ptr<platform::AXObserver>> answer;
    if (!trusted_) {
        answer.error = code::apiDisabled;
    } else if (!queue || !handler) {
        answer.error = code::illegalArgument;
    } else {
        auto state = std::make_shared<ObserverState>();
        state->pid = pid;
        state->queue = std::move(queue);
        state->handler = std::move(handler);
        {
            std::lock_guard lock(mutex_);
            // Kept as a weak pointer: the returned Observer owns the state, and dropping it ends
            // the subscription.
            observers_.push_back(state);
        }
        answer.value = std::make_shared<Observer>(*this, std::move(state));
    }
    log(finished(newCall(FakeAXCallKind::createObserver, {}), pid, 0, 0, answer.error));
    return answer;
}

// Adds or removes a registration without latency or injected faults. It has its own checks because
// the element must also belong to the observer's process.
AXError FakeAX::addRegistration(const std::shared_ptr<ObserverState>& observer, const AXElement& element,
                                const std::string& notification, bool add) {
    AXError result = code::success;
    Target target;
    {
        std::lock_guard lock(mutex_);
        target = this->target(element);
        auto& registrations = observer->registrations;
        // An element of another kind has an empty node, which may equal that of an expired entry.
        // The checks below refuse such an element before the result of this search is used.
        const auto found = std::find_if(registrations.begin(), registrations.end(), [&](const auto& entry) {
            return entry.first.lock() == target.node && entry.second == notification;
        });
        if (!trusted_) {
            result = code::apiDisabled;
        } else if (!target.node || target.node->pid != observer->pid) {
            result = code::illegalArgument;
        } else if (target.node->destroyed) {
            result = code::invalidUIElement;
        } else if (add) {
            // Adding the same pair twice succeeds and keeps one entry, so a single removal ends
            // it.
            if (found == registrations.end()) {
                registrations.emplace_back(target.node, notification);
            }
        } else if (found == registrations.end()) {
            // Removing a pair that was not registered is an error, unlike adding one twice.
            result = code::illegalArgument;
        } else {
            registrations.erase(found);
        }
    }
    // Logged with the observer's pid, which differs from the element's when the element was
    // refused for belonging to another process.
    log(finished(
        newCall(add ? FakeAXCallKind::addNotification : FakeAXCallKind::removeNotification, notification),
        observer->pid, target.node ? target.node->id : 0, 0, result));
    return result;
}

} // namespace kestrova::sim
