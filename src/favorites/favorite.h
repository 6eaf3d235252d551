#pragma once

#include <nlohmann/json.hpp>

// One favorites entry, held as read: members the program does not know survive a save and
// missing members are not filled in. In memory `password` holds the plain password.
struct Favorite final {
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
};
