// Small look-ups the advertising glue shares: objects by name, children by index, the store page.
#pragma once
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class World;
} // namespace engine

namespace game {

class AdHelpers {
public:
    /// The first live object called `name` in any loaded scene (root or not), or null.
    static engine::GameObject* FindNamed(engine::World& world, std::string_view name);
    /// Child `index` of `parent`, or null when it has fewer children.
    static engine::GameObject* Child(engine::GameObject* parent, int index);
    /// Shows or hides child `index` of the object named `name`; nothing when either is missing.
    static void SetChildActive(engine::World& world, std::string_view name, int index, bool active);

    /// This app's store page: the store edition's prefix when "AmazonAds" is 1, the other store's
    /// otherwise, followed by the package identifier (all build settings).
    static std::string StorePage(std::string_view packageId);
    static std::string OwnStorePage();
    /// Opens an address in the system's browser or store application (https only).
    static void Open(const std::string& url);
};

} // namespace game
