#pragma once

// Node setters and readers need some keys: a missing or unreadable one is
// reported with the key and fails the read of the whole node.

#include "src/data/PropertyMap.h"

#include <string>

namespace quanvel {

// Logs "Unable to read property <key>" at error level.
void logUnreadableProperty(const std::string& key);
// Logs "Unable to read property <key>: <text> lies more than 2000 m from the
// origin" at error level, with the key's text in the map.
void logPropertyOutsideVenue(const PropertyMap& map, const std::string& key);

template <typename T>
bool readRequiredProperty(const PropertyMap& map, const std::string& key, T& value)
{
    if (getProperty(map, key, value))
        return true;
    logUnreadableProperty(key);
    return false;
}

} // namespace quanvel
