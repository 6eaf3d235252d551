#include "favorites/favorite.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace lapwire::favorites {

namespace {

// The members the program reads, in the order it writes them to a new favorite.
constexpr std::array<const char*, 6> KNOWN_MEMBERS = {"game", "name", "ip", "port", "query_port", "password"};

// A text member, or nothing when the value is of another type (it is then kept aside).
bool take_text(std::optional<QString>& member, const nlohmann::ordered_json& value)
{
    if (!value.is_string()) {
        return false;
    }
    member = QString::fromStdString(value.get_ref<const std::string&>());
    return true;
}

// The typed value of a known member, or nothing when it has none (missing, or kept aside).
std::optional<nlohmann::ordered_json> typed_member(const Favorite& favorite, std::string_view key)
{
    const auto text = [](const std::optional<QString>& member) -> std::optional<nlohmann::ordered_json> {
        if (!member) {
            return std::nullopt;
        }
        return nlohmann::ordered_json(member->toStdString());
    };
    const auto port_member = [](const std::optional<FavoritePort>& member) -> std::optional<nlohmann::ordered_json> {
        if (!member) {
            return std::nullopt;
        }
        return member->to_json();
    };
    if (key == "game") {
        return text(favorite.game);
    }
    if (key == "name") {
        return text(favorite.name);
    }
    if (key == "ip") {
        return text(favorite.ip);
    }
    if (key == "port") {
        return port_member(favorite.port);
    }
    if (key == "query_port") {
        return port_member(favorite.query_port);
    }
    if (key == "password") {
        if (favorite.password_unopened && favorite.stored_password) {
            return nlohmann::ordered_json(*favorite.stored_password);
        }
        return text(favorite.password);
    }
    return std::nullopt;
}

}  // namespace

Favorite Favorite::from_json(nlohmann::ordered_json entry)
{
    Favorite favorite;
    if (!entry.is_object()) {
        return favorite;
    }
    auto& members = entry.get_ref<nlohmann::ordered_json::object_t&>();
    auto& kept = favorite.other_members.get_ref<nlohmann::ordered_json::object_t&>();
    favorite.member_order.reserve(members.size());
    for (auto& [key, value] : members) {
        favorite.member_order.push_back(key);
        bool typed = false;
        if (key == "game") {
            typed = take_text(favorite.game, value);
        } else if (key == "name") {
            typed = take_text(favorite.name, value);
        } else if (key == "ip") {
            typed = take_text(favorite.ip, value);
        } else if (key == "port") {
            favorite.port = FavoritePort::read(value);
            typed = true;
        } else if (key == "query_port") {
            favorite.query_port = FavoritePort::read(value);
            typed = true;
        } else if (key == "password") {
            if (value.is_string()) {
                favorite.password = QString::fromStdString(value.get_ref<const std::string&>());
                typed = true;
            } else if (value.is_number_integer()) {
                // A hand-written 1234 is the password "1234"; the next save stores it protected.
                favorite.password = QString::fromStdString(value.dump());
                typed = true;
            }
        }
        if (!typed) {
            // The names of an object are unique, so no look-up is needed: an entry of many
            // unknown members costs linear time, not quadratic.
            kept.emplace_back(key, std::move(value));
        }
    }
    return favorite;
}

nlohmann::ordered_json Favorite::to_json_as_held() const
{
    // Indexes rather than the objects' own look-ups, which walk every member: see from_json.
    std::unordered_map<std::string_view, const nlohmann::ordered_json*> kept;
    const auto& kept_members = other_members.get_ref<const nlohmann::ordered_json::object_t&>();
    kept.reserve(kept_members.size());
    for (const auto& [key, value] : kept_members) {
        kept.emplace(key, &value);
    }
    std::unordered_set<std::string_view> written;
    written.reserve(member_order.size() + KNOWN_MEMBERS.size());

    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    auto& members = entry.get_ref<nlohmann::ordered_json::object_t&>();
    // A typed value wins over one kept aside under the same name: it is the newer.
    const auto put = [&](std::string_view key) {
        if (!written.insert(key).second) {
            return;
        }
        if (std::optional<nlohmann::ordered_json> value = typed_member(*this, key)) {
            members.emplace_back(std::string(key), std::move(*value));
        } else if (const auto found = kept.find(key); found != kept.end()) {
            members.emplace_back(std::string(key), *found->second);
        }
    };
    for (const std::string& key : member_order) {
        put(key);
    }
    for (const char* key : KNOWN_MEMBERS) {
        put(key);
    }
    for (const auto& [key, value] : kept_members) {
        put(key);
    }
    return entry;
}

}  // namespace lapwire::favorites
