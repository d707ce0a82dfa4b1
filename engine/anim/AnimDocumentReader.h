// Reads controller and clip documents: typed values by key, each problem reported as "FILE: PLACE: what".
#pragma once
#include <glm/glm.hpp>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

/// Keeps the first problem only: a bad file gets one clear message. Places read like
/// `layers[0].states[2].blendTree.children[1].threshold`.
class AnimDocumentReader {
public:
    explicit AnimDocumentReader(std::string_view label) : m_Label(label) {}

    bool Fail(std::string_view place, std::string_view what);
    bool Failed() const { return !m_Error.empty(); }
    const std::string& Error() const { return m_Error; }

    static std::string At(std::string_view place, std::string_view key);
    static std::string At(std::string_view place, size_t index);

    /// `value` must be an object whose keys are all in `known` (a misspelt key is an error, not a silent default).
    bool Object(const nlohmann::json& value, std::string_view place, std::initializer_list<std::string_view> known);
    /// `value` must be an array.
    bool Array(const nlohmann::json& value, std::string_view place);

    // Optional keys keep `out` when absent; `required` makes absence an error.
    bool Number(const nlohmann::json& object, std::string_view key, std::string_view place, float& out, bool required = false);
    bool Bool(const nlohmann::json& object, std::string_view key, std::string_view place, bool& out, bool required = false);
    bool Text(const nlohmann::json& object, std::string_view key, std::string_view place, std::string& out, bool required = false);
    bool Vec2(const nlohmann::json& value, std::string_view place, glm::vec2& out);
    bool Vec3(const nlohmann::json& value, std::string_view place, glm::vec3& out);

private:
    std::string m_Label;
    std::string m_Error;
};

} // namespace engine
