// The contract of a designer value's codec: how a registered field is read from a scene file and
// written back (for the inspector). The codecs themselves are file formats and live with them
// (engine/data/FieldCodecs.h for the engine's value types).
//
// A type T becomes usable as a registered field by specialising FieldCodec<T> with
//   static bool Read(const nlohmann::json&, T&, ReadContext&);   // false + ctx.Fail(...) on bad data
//   static void Write(const T&, nlohmann::json& out);
//   static constexpr const char* kName;                            // shown in messages and the inspector
// Both take the JSON value by reference, so headers that register or declare codecs need only the
// forward declarations; the bodies that look inside a value live in sources.
// References to objects are recorded as fix-ups and resolved once every object of the file exists.
#pragma once
#include "engine/core/Ref.h"
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

/// One reference waiting for its target: `path` names an object of the file being loaded,
/// `componentType` (may be empty) one of its components; `assign` stores it or explains why not.
struct RefFixup {
    std::string path;
    std::string componentType;
    std::string where;     // "object path, field" for messages
    std::function<bool(GameObject& target, std::string_view componentType, std::string& error)> assign;
};

class ReadContext {
public:
    /// Records a failure of the value being read; the loader adds file, object and field.
    bool Fail(std::string message) {
        if (m_Error.empty()) m_Error = std::move(message);
        return false;
    }
    const std::string& Error() const { return m_Error; }
    void ClearError() { m_Error.clear(); }

    void AddFixup(RefFixup fixup) {
        fixup.where = m_Where;
        m_Fixups.push_back(std::move(fixup));
    }
    std::vector<RefFixup>& Fixups() { return m_Fixups; }
    /// A prefab named by a field: the loader checks that it can be read once the file is built.
    void AddPrefabCheck(std::string name) { m_PrefabChecks.push_back({std::move(name), m_Where}); }
    struct PrefabCheck {
        std::string name;
        std::string where;
    };
    std::vector<PrefabCheck>& PrefabChecks() { return m_PrefabChecks; }
    void SetWhere(std::string where) { m_Where = std::move(where); }
    const std::string& Where() const { return m_Where; }

private:
    std::string m_Error;
    std::string m_Where;
    std::vector<RefFixup> m_Fixups;
    std::vector<PrefabCheck> m_PrefabChecks;
};

template <class T, class Enable = void>
struct FieldCodec; // specialised per value type

/// True when FieldCodec<T> follows the contract above (Write with an out parameter).
template <class T>
concept WritableField = requires(const T& value, nlohmann::json& out) { FieldCodec<T>::Write(value, out); };

/// Enumerations name their values by specialising EnumNames<E> with `static constexpr std::array names`.
template <class E>
struct EnumNames;

} // namespace engine
