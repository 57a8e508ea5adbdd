#pragma once

#include <atomic>
#include <memory>

namespace kestrova::platform {

/// One element object of an Accessibility backend. Each carries its own messaging time-out; two
/// objects may stand for the same UI element.
class AXElementObject {
public:
    virtual ~AXElementObject() = default;

    /// Whether `other` stands for the same UI element.
    virtual bool isSameElement(const AXElementObject& other) const = 0;

    /// The object's own messaging time-out in seconds; 0 when it has none and the process default
    /// applies.
    float messagingTimeout() const { return messagingTimeout_.load(); }
    void storeMessagingTimeout(float seconds) { messagingTimeout_.store(seconds); }

private:
    std::atomic<float> messagingTimeout_{0};
};

/// An element as the Accessibility interface hands it out: copies share one element object, and
/// so its messaging time-out; `==` tells whether two elements are the same UI element.
class AXElement {
public:
    explicit AXElement(std::shared_ptr<AXElementObject> object) : object_(std::move(object)) {}

    AXElementObject& object() const { return *object_; }
    /// The backend's own object type, or null when the element came from another backend.
    template <typename Object> Object* objectAs() const { return dynamic_cast<Object*>(object_.get()); }

    bool operator==(const AXElement& other) const { return object_->isSameElement(*other.object_); }

private:
    std::shared_ptr<AXElementObject> object_;
};

} // namespace kestrova::platform
