/*
 * Checks parsed JSON against the shape a caller expects and copies plain values out of it. Object
 * and Array test containers, while the other readers test a value and fetch it; on a mismatch they
 * return false through Fail. The caller passes the place it has reached, extended by the At
 * helpers, so the message names the exact spot. Object should pass before keyed lookups, because
 * find on a non-object finds nothing and an optional key would then count as absent.
 */
#include "engine/anim/AnimDocumentReader.h"
#include "engine/data/FieldCodecs.h"
#include <nlohmann/json.hpp>

namespace engine {

bool AnimDocumentReader::Fail(std::string_view place, std::string_view what) {
    // Only the first failure is kept; later ones still return false but leave the text alone.
    if (m_Error.empty()) {
        m_Error = m_Label;
        if (!place.empty()) m_Error += ": " + std::string(place);
        m_Error += ": " + std::string(what);
    }
    return false;
}

// Paths grow step by step: "states" with index 2 gives "states[2]", then key "speed" gives
// "states[2].speed". An empty place adds no leading dot.
std::string AnimDocumentReader::At(std::string_view place, std::string_view key) {
    return place.empty() ? std::string(key) : std::string(place) + "." + std::string(key);
}

std::string AnimDocumentReader::At(std::string_view place, size_t index) {
    return std::string(place) + "[" + std::to_string(index) + "]";
}

bool AnimDocumentReader::Object(const nlohmann::json& value, std::string_view place,
                                std::initializer_list<std::string_view> known) {
    if (!value.is_object()) return Fail(place, "expected an object, found " + codec::Describe(value));
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        // A "comment" key passes in every object. Known keys that are absent are not reported
        // here; the keyed readers do that through required.
        if (ok || it.key() == "comment") continue;
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        return Fail(At(place, it.key()), "unknown key (known here: " + list + ")");
    }
    return true;
}

bool AnimDocumentReader::Array(const nlohmann::json& value, std::string_view place) {
    if (!value.is_array()) return Fail(place, "expected an array, found " + codec::Describe(value));
    return true;
}

bool AnimDocumentReader::Number(const nlohmann::json& object, std::string_view key, std::string_view place, float& out,
                                bool required) {
    auto it = object.find(key);
    // An absent optional key succeeds with out untouched, so the caller's default stays. A key
    // holding null is present and fails the type check.
    if (it == object.end()) return required ? Fail(At(place, key), "missing (a number is required)") : true;
    if (!it->is_number()) return Fail(At(place, key), "expected a number, found " + codec::Describe(*it));
    out = it->get<float>();
    return true;
}

bool AnimDocumentReader::Bool(const nlohmann::json& object, std::string_view key, std::string_view place, bool& out,
                              bool required) {
    auto it = object.find(key);
    if (it == object.end()) return required ? Fail(At(place, key), "missing (true or false is required)") : true;
    if (!it->is_boolean()) return Fail(At(place, key), "expected true or false, found " + codec::Describe(*it));
    out = it->get<bool>();
    return true;
}

bool AnimDocumentReader::Text(const nlohmann::json& object, std::string_view key, std::string_view place,
                              std::string& out, bool required) {
    auto it = object.find(key);
    if (it == object.end()) return required ? Fail(At(place, key), "missing (a text is required)") : true;
    if (!it->is_string()) return Fail(At(place, key), "expected a text, found " + codec::Describe(*it));
    out = it->get<std::string>();
    return true;
}

bool AnimDocumentReader::Vec2(const nlohmann::json& value, std::string_view place, glm::vec2& out) {
    // The size is tested before the elements, since indexing a const array past its end is
    // undefined. Whole numbers pass too, and out changes only once both parts are valid.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return Fail(place, "expected [x, y], found " + codec::Describe(value));
    out = {value[0].get<float>(), value[1].get<float>()};
    return true;
}

bool AnimDocumentReader::Vec3(const nlohmann::json& value, std::string_view place, glm::vec3& out) {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() || !value[2].is_number())
        return Fail(place, "expected [x, y, z], found " + codec::Describe(value));
    out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
    return true;
}

} // namespace engine
