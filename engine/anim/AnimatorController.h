// An animation controller asset: parameters, layers of states (clips or blend trees), transitions and state behaviours.
#pragma once
#include "engine/anim/AnimationClip.h"
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BehaviourType;

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // state index in the layer; -1 for "Any State"
    int to = -1;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;        // normalised time of the source
    float duration = 0.25f;       // seconds, or a fraction of the source's length
    bool fixedDuration = true;
    float offset = 0.0f;          // normalised start time of the destination
    bool canTransitionToSelf = false;  // "Any State" transitions only
};

enum class MotionKind : uint8_t { Clip, Blend1D, SimpleDirectional2D, FreeformCartesian2D };

/// A node of a state's motion: a clip (a leaf) or a blend tree whose children are further nodes.
struct MotionNode {
    MotionKind kind = MotionKind::Clip;
    int leaf = -1;                      // Clip: index into the state's leaves
    int parameterX = -1, parameterY = -1;
    int firstChild = 0, childCount = 0;  // range of the state's child tables
    int scratch = 0;                    // where this node's child weights go in the weight scratch
};

/// A clip reached through the tree, with the product of the time scales above it and, per track of the
/// clip, the index of the node binding (the controller's BindingPaths()) it drives.
struct MotionLeaf {
    const AnimationClip* clip = nullptr;
    float timeScale = 1.0f;
    std::vector<int> trackBinding;
};

struct BehaviourEntry {
    const BehaviourType* type = nullptr;
    std::shared_ptr<const nlohmann::json> fields;  // an object of field name to value, or null
    std::string place;  // for messages
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    int fullPathHash = 0;
    std::string tag;
    int tagHash = 0;
    float speed = 1.0f;
    int speedParameter = -1;
    bool loop = false;
    std::vector<MotionNode> nodes;  // nodes[0] is the root; empty for a state without motion
    std::vector<int> childNodes;
    std::vector<float> childThresholds;
    std::vector<glm::vec2> childPositions;
    std::vector<MotionLeaf> leaves;
    int scratchSize = 0;
    std::vector<BehaviourEntry> behaviours;
    std::vector<int> transitions;  // indices into the layer's transitions leaving this state, in file order
};

/// Bits of BindingChannels().
enum : uint8_t { kChannelPosition = 1, kChannelRotation = 2, kChannelScale = 4 };

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;
    /// Channels this layer's clips drive, as binding * 3 + (0 position, 1 rotation, 2 scale).
    std::vector<int> channels;
};

class AnimatorController {
public:
    /// Finds a clip by name for the controller being read; null with `error` when it cannot be had.
    using ClipSource = std::function<const AnimationClip*(std::string_view name, std::string& error)>;

    /// Builds a controller from its file's document (format: content/animation/README.md). On bad data
    /// returns null and sets `error` to "LABEL: PLACE: what is wrong".
    static std::unique_ptr<AnimatorController> Parse(const nlohmann::json& document, std::string name,
                                                     std::string_view label, const ClipSource& clips, std::string& error);

    const std::string& Name() const { return m_Name; }
    const std::vector<AnimatorParameter>& Parameters() const { return m_Parameters; }
    /// Index of the parameter with that id, or -1.
    int FindParameter(int hash) const;
    const std::vector<AnimatorLayer>& Layers() const { return m_Layers; }
    int FindLayer(std::string_view name) const;
    /// Index of the state in `layer` whose "Layer.State" or "State" has that id, or -1.
    int FindState(int layer, int hash) const;

    /// Node paths the clips animate, relative to the animator's object, and which channels each one has.
    const std::vector<std::string>& BindingPaths() const { return m_BindingPaths; }
    const std::vector<uint8_t>& BindingChannels() const { return m_BindingChannels; }
    /// Sizes every animator preallocates: leaves of the largest state, weight scratch of the largest tree.
    int MaxLeaves() const { return m_MaxLeaves; }
    int MaxScratch() const { return m_MaxScratch; }

private:
    friend class ControllerParser;
    std::string m_Name;
    std::vector<AnimatorParameter> m_Parameters;
    std::vector<AnimatorLayer> m_Layers;
    std::vector<std::string> m_BindingPaths;
    std::vector<uint8_t> m_BindingChannels;
    int m_MaxLeaves = 0;
    int m_MaxScratch = 0;
};

} // namespace engine
