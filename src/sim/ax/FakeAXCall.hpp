#pragma once

#include "platform/ax/AXError.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::sim {

/// A node of the fake Accessibility tree; 0 is no node.
using FakeAXNodeId = std::uint64_t;

/// The calls of the Accessibility port, as the fake logs them and as faults select them.
enum class FakeAXCallKind {
    isProcessTrusted,
    createApplication,
    createSystemWide,
    setMessagingTimeout,
    pid,
    copyAttributeValue,
    copyMultipleAttributeValues,
    copyAttributeValues,
    attributeValueCount,
    isAttributeSettable,
    setAttributeValue,
    copyParameterizedAttributeValue,
    copyActionNames,
    performAction,
    createObserver,
    addNotification,
    removeNotification,
};

/// One call as the fake saw it.
struct FakeAXCall {
    /// When the call began, in seconds since 2001 on the fake's clock.
    double time = 0;
    /// The label of the queue that made the call.
    std::string queue;
    std::int32_t pid = 0;
    FakeAXNodeId node = 0;
    FakeAXCallKind call = FakeAXCallKind::copyAttributeValue;
    /// The attribute, action or notification; the names of a batched read joined by ",".
    std::string attribute;
    /// The effective messaging time-out of a call that messages the application, the time-out
    /// set by `setMessagingTimeout`, else 0.
    float timeout = 0;
    platform::AXError result = platform::AXErrorCode::success;

    bool operator==(const FakeAXCall&) const = default;
};

/// An error the fake answers instead of the real outcome: for the calls of one kind or all, and
/// for one attribute, action or notification name or all.
struct FakeAXFault {
    std::optional<FakeAXCallKind> call;
    std::optional<std::string> name;
    platform::AXError error = platform::AXErrorCode::failure;

    bool operator==(const FakeAXFault&) const = default;
};

} // namespace kestrova::sim
