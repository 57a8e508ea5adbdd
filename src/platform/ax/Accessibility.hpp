#pragma once

// The Accessibility port: one call per call of the platform's Accessibility interface that the
// system makes. Every call answers the interface's code; a call that messages an application
// waits at most for the element's messaging time-out (its own, else the process default set
// through the system-wide element) and answers -25204 when that passes.

#include "platform/ax/AXElement.hpp"
#include "platform/ax/AXError.hpp"
#include "platform/ax/AXValue.hpp"
#include "platform/dispatch/WorkQueue.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

/// A code and, when the code is 0, what came with it.
template <typename T> struct AXAnswer {
    AXError error = AXErrorCode::success;
    T value{};
};

/// A value answer: with code 0 the interface may still give no value.
using AXValueAnswer = AXAnswer<std::optional<AXValue>>;

/// Told the element and the name of each notification it was registered for.
using AXNotificationHandler = std::function<void(const AXElement& element, const std::string& notification)>;

/// An observer of one process's notifications, delivering them on the queue named when it was
/// made. Destroying it (or calling `stop`) ends delivery: no delivery starts once `stop` has
/// returned, and a delivery already running is not waited for.
class AXObserver {
public:
    virtual ~AXObserver() = default;

    virtual AXError addNotification(const AXElement& element, const std::string& notification) = 0;
    virtual AXError removeNotification(const AXElement& element, const std::string& notification) = 0;
    virtual void stop() = 0;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// Whether the process may use the interface; with `prompt`, the system asks the user to
    /// allow it when it may not.
    virtual bool isProcessTrusted(bool prompt) = 0;

    virtual AXElement createApplication(std::int32_t pid) = 0;
    virtual AXElement createSystemWide() = 0;
    /// Sets the element's messaging time-out; on the system-wide element it sets the process
    /// default for every element without one of its own. 0 clears it; a negative time-out is
    /// refused (-25201).
    virtual AXError setMessagingTimeout(const AXElement& element, float seconds) = 0;
    virtual AXAnswer<std::int32_t> pid(const AXElement& element) = 0;

    virtual AXValueAnswer copyAttributeValue(const AXElement& element, const std::string& attribute) = 0;
    /// Several attributes in one exchange. The interface goes on past a failing attribute: the
    /// answer is an array with one entry per name, an error value in place of a failed one.
    virtual AXValueAnswer copyMultipleAttributeValues(const AXElement& element,
                                                      const std::vector<std::string>& attributes) = 0;
    /// At most `maxValues` entries of an array attribute from `index` on.
    virtual AXValueAnswer copyAttributeValues(const AXElement& element, const std::string& attribute,
                                              std::int64_t index, std::int64_t maxValues) = 0;
    virtual AXAnswer<std::int64_t> attributeValueCount(const AXElement& element,
                                                       const std::string& attribute) = 0;
    virtual AXAnswer<bool> isAttributeSettable(const AXElement& element, const std::string& attribute) = 0;
    virtual AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                                      const AXValue& value) = 0;
    virtual AXValueAnswer copyParameterizedAttributeValue(const AXElement& element,
                                                          const std::string& attribute,
                                                          const AXValue& parameter) = 0;
    virtual AXAnswer<std::vector<std::string>> copyActionNames(const AXElement& element) = 0;
    virtual AXError performAction(const AXElement& element, const std::string& action) = 0;

    /// An observer of `pid` whose notifications run `handler` on `queue`.
    virtual AXAnswer<std::shared_ptr<AXObserver>>
    createObserver(std::int32_t pid, std::shared_ptr<WorkQueue> queue, AXNotificationHandler handler) = 0;
};

} // namespace kestrova::platform
