/*
 * Builds pairs of key-down and key-up events marked with `tag`, by which `isTagged` tells them
 * from typed keys. One pair is made from a key code and flags, the other from a typed event.
 */
#include "engine/events/SyntheticKeys.hpp"

namespace kestrova::SyntheticKeys {

bool isTagged(const platform::Event& event) {
    return event.integerField(platform::EventField::eventSourceUserData) == tag;
}

std::optional<std::pair<platform::EventRef, platform::EventRef>>
events(platform::EventServices& services, std::uint16_t keyCode, platform::EventFlags flags) {
    const auto source = services.createSource(platform::EventSourceState::privateState);
    if (!source) {
        return std::nullopt;
    }
    services.setSourceUserData(*source, tag);
    platform::EventRef down = services.createKeyboardEvent(source.get(), keyCode, true);
    platform::EventRef up = services.createKeyboardEvent(source.get(), keyCode, false);
    // Both or neither: a key-down without its key-up would leave the key held.
    if (!down || !up) {
        return std::nullopt;
    }
    // The list copies the pointers, not the events, so both changes reach the events returned
    // below.
    for (const platform::EventRef& event : {down, up}) {
        event->setFlags(flags);
        event->setIntegerField(platform::EventField::eventSourceUserData, tag);
    }
    return std::pair{std::move(down), std::move(up)};
}

std::pair<platform::EventRef, platform::EventRef> handedOn(const platform::Event& typed) {
    // A copy, so tagging it leaves the typed event unmarked.
    auto down = std::make_shared<platform::Event>(typed);
    auto up =
        std::make_shared<platform::Event>(platform::EventTypeCode::keyUp, typed.flags(), typed.timestamp());
    up->setIntegerField(platform::EventField::keyboardEventKeycode,
                        typed.integerField(platform::EventField::keyboardEventKeycode));
    up->setCharacters(typed.characters());
    for (const platform::EventRef& event : {down, up}) {
        event->setIntegerField(platform::EventField::eventSourceUserData, tag);
    }
    return {std::move(down), std::move(up)};
}

} // namespace kestrova::SyntheticKeys
