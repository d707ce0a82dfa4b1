/*
 * Turns a parsed JSON document into an AnimatorController and answers name and hash lookups on the
 * result. Parse() hands the document to ControllerParser, which fills one controller held in
 * m_Out: parameters first, then the layers in turn, each with its states, motions, default state,
 * transitions and channel list. Names are resolved to indices along the way, so whatever a name
 * refers to has to be read before it. Each step returns false once a problem is recorded in the
 * shared reader; the callers pass that up, and Run() turns it into a null result with the reader's
 * error text.
 */
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimDocumentReader.h"
#include "engine/anim/AnimatorHash.h"
#include "engine/anim/BehaviourRegistry.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>

namespace engine {

using R = AnimDocumentReader;

/// Reads one controller document; stops at the first problem.
class ControllerParser {
public:
    // The clip source is kept by reference, so it has to outlive the parser. Parse() meets this by
    // building, running and dropping the parser within one expression.
    ControllerParser(std::string_view label, const AnimatorController::ClipSource& clips) : m_Reader(label), m_Clips(clips) {}

    // `error` is written only on failure. A half-filled controller then stays in m_Out and is
    // destroyed with the parser, so a caller gets either a complete controller or null.
    std::unique_ptr<AnimatorController> Run(const nlohmann::json& doc, std::string name, std::string& error) {
        m_Out = std::unique_ptr<AnimatorController>(new AnimatorController());
        m_Out->m_Name = std::move(name);
        if (!Document(doc)) {
            error = m_Reader.Error();
            return nullptr;
        }
        // The move has to be explicit: m_Out is a member, not a local, and a unique_ptr cannot be
        // copied.
        return std::move(m_Out);
    }

private:
    // Parameters come before layers because speed parameters, blend trees and conditions look
    // their names up in m_Parameters while the layers are being read. "parameters" may be absent;
    // "layers" may not, and must hold at least one entry.
    bool Document(const nlohmann::json& doc) {
        if (!m_Reader.Object(doc, "", {"parameters", "layers"})) return false;
        if (auto it = doc.find("parameters"); it != doc.end() && !Parameters(*it)) return false;
        auto layers = doc.find("layers");
        if (layers == doc.end()) return m_Reader.Fail("layers", "missing (a controller needs at least one layer)");
        if (!m_Reader.Array(*layers, "layers")) return false;
        if (layers->empty()) return m_Reader.Fail("layers", "a controller needs at least one layer");
        for (size_t i = 0; i < layers->size(); ++i) {
            // The layer is appended empty and filled in place. The reference passed on stays valid
            // because nothing else is added to m_Layers until Layer() returns, and Layer() relies
            // on its address to skip itself in the duplicate-name check.
            m_Out->m_Layers.emplace_back();
            if (!Layer((*layers)[i], R::At("layers", i), m_Out->m_Layers.back())) return false;
        }
        return true;
    }

    bool Parameters(const nlohmann::json& list) {
        if (!m_Reader.Array(list, "parameters")) return false;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& j = list[i];
            const std::string at = R::At("parameters", i);
            AnimatorParameter p;
            std::string type;
            if (!m_Reader.Object(j, at, {"name", "type", "default"}) || !m_Reader.Text(j, "name", at, p.name, true) ||
                !m_Reader.Text(j, "type", at, type, true))
                return false;
            if (p.name.empty()) return m_Reader.Fail(R::At(at, "name"), "a parameter needs a name");
            p.hash = AnimatorHash(p.name);
            // Names are compared by hash because later lookups go by hash alone: with two equal
            // hashes FindParameter() would always return the first entry.
            for (const AnimatorParameter& other : m_Out->m_Parameters)
                if (other.hash == p.hash) return m_Reader.Fail(R::At(at, "name"), "\"" + p.name + "\" is declared twice");
            const std::string def = R::At(at, "default");
            if (type == "float") {
                p.type = AnimatorParameterType::Float;
                if (!m_Reader.Number(j, "default", at, p.defaultFloat)) return false;
            } else if (type == "int") {
                p.type = AnimatorParameterType::Int;
                if (j.contains("default")) {
                    // The JSON type itself must be an integer: 1 passes, while 1.0 is a
                    // floating-point value to the JSON library and is refused.
                    if (!j["default"].is_number_integer()) return m_Reader.Fail(def, "expected an integer");
                    p.defaultInt = j["default"].get<int>();
                }
            } else if (type == "bool") {
                p.type = AnimatorParameterType::Bool;
                if (!m_Reader.Bool(j, "default", at, p.defaultBool)) return false;
            } else if (type == "trigger") {
                p.type = AnimatorParameterType::Trigger;
                // Triggers share defaultBool with bools, so a document can declare a trigger that
                // has true as its default.
                if (!m_Reader.Bool(j, "default", at, p.defaultBool)) return false;
            } else {
                return m_Reader.Fail(R::At(at, "type"), "unknown type \"" + type + "\" (one of: float, int, bool, trigger)");
            }
            m_Out->m_Parameters.push_back(std::move(p));
        }
        return true;
    }

    // Looks up a parameter that must have one particular type and returns its index. On -1 the
    // message is already recorded at `place`, so callers just return false. `what` is the type's
    // name as it appears in that message.
    int Parameter(const std::string& name, std::string_view place, AnimatorParameterType wanted, const char* what) {
        int index = m_Out->FindParameter(AnimatorHash(name));
        if (index < 0) {
            m_Reader.Fail(place, "no parameter named \"" + name + "\"");
            return -1;
        }
        if (m_Out->m_Parameters[static_cast<size_t>(index)].type != wanted) {
            m_Reader.Fail(place, "\"" + name + "\" must be a " + what + " parameter");
            return -1;
        }
        return index;
    }

    // Fills `layer` in an order that matters: all state names, then the state bodies, then the
    // default state and the transitions, which refer to states by index, and last the channel
    // list, which needs the clips of every state.
    bool Layer(const nlohmann::json& j, const std::string& at, AnimatorLayer& layer) {
        if (!m_Reader.Object(j, at, {"name", "weight", "defaultState", "states", "transitions"})) return false;
        if (!m_Reader.Text(j, "name", at, layer.name, true) || !m_Reader.Number(j, "weight", at, layer.weight)) return false;
        if (layer.name.empty()) return m_Reader.Fail(R::At(at, "name"), "a layer needs a name");
        for (const AnimatorLayer& other : m_Out->m_Layers)
            if (&other != &layer && other.name == layer.name)
                return m_Reader.Fail(R::At(at, "name"), "\"" + layer.name + "\" is used by another layer");
        auto states = j.find("states");
        const std::string statesAt = R::At(at, "states");
        if (states == j.end()) return m_Reader.Fail(statesAt, "missing (a layer needs at least one state)");
        if (!m_Reader.Array(*states, statesAt)) return false;
        if (states->empty()) return m_Reader.Fail(statesAt, "a layer needs at least one state");
        // Names first, so that transitions and default states can name states given later in the file.
        for (size_t i = 0; i < states->size(); ++i) {
            const auto& s = (*states)[i];
            const std::string sAt = R::At(statesAt, i);
            AnimatorState state;
            // All keys a state may have are checked here, in the first pass, so State() reads its
            // fields without checking the key set again.
            if (!m_Reader.Object(s, sAt, {"name", "tag", "speed", "speedParameter", "loop", "clip", "blendTree", "behaviours"}) ||
                !m_Reader.Text(s, "name", sAt, state.name, true))
                return false;
            if (state.name.empty()) return m_Reader.Fail(R::At(sAt, "name"), "a state needs a name");
            state.nameHash = AnimatorHash(state.name);
            // A state can be found by two hashes: state "Run" in layer "Base" gets those of "Run"
            // and "Base.Run". The layer's name must therefore be read before its states.
            state.fullPathHash = AnimatorHash(layer.name + "." + state.name);
            for (const AnimatorState& other : layer.states)
                if (other.nameHash == state.nameHash)
                    return m_Reader.Fail(R::At(sAt, "name"), "\"" + state.name + "\" is used by another state of this layer");
            layer.states.push_back(std::move(state));
        }
        // The second pass fills the entries made by the first, matching them by position.
        // layer.states no longer grows here, so the reference given to State() stays valid.
        for (size_t i = 0; i < states->size(); ++i)
            if (!State((*states)[i], R::At(statesAt, i), layer.states[i])) return false;

        std::string defaultState;
        if (!m_Reader.Text(j, "defaultState", at, defaultState)) return false;
        // An empty "defaultState" is treated like a missing one: layer.defaultState keeps the
        // value it was created with.
        if (!defaultState.empty()) {
            layer.defaultState = StateIndex(layer, defaultState);
            if (layer.defaultState < 0)
                return m_Reader.Fail(R::At(at, "defaultState"), "no state named \"" + defaultState + "\" in this layer");
        }

        // Transitions wait until the states are complete, because each one stores state indices
        // and adds its own index to the list of the state it leaves.
        if (auto transitions = j.find("transitions"); transitions != j.end()) {
            const std::string tAt = R::At(at, "transitions");
            if (!m_Reader.Array(*transitions, tAt)) return false;
            for (size_t i = 0; i < transitions->size(); ++i)
                if (!Transition((*transitions)[i], R::At(tAt, i), layer)) return false;
        }

        // Collects what the layer's clips animate as single numbers: binding index * 3, plus 0 for
        // position, 1 for rotation or 2 for scale. A track bound to index 4 with position and
        // scale keys gives 12 and 14.
        std::vector<int> channels;
        for (const AnimatorState& state : layer.states) {
            for (const MotionLeaf& leaf : state.leaves) {
                for (size_t t = 0; t < leaf.trackBinding.size(); ++t) {
                    // trackBinding runs parallel to the clip's Tracks(): Motion() adds exactly one
                    // entry per track, in the same order, so `t` indexes both.
                    const ClipTrack& track = leaf.clip->Tracks()[t];
                    const int base = leaf.trackBinding[t] * 3;
                    if (!track.position.empty()) channels.push_back(base);
                    if (!track.rotation.empty()) channels.push_back(base + 1);
                    if (!track.scale.empty()) channels.push_back(base + 2);
                }
            }
        }
        // Several clips often animate the same node. Sorting puts equal numbers side by side,
        // which std::unique needs in order to drop the repeats.
        std::sort(channels.begin(), channels.end());
        channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
        layer.channels = std::move(channels);
        return true;
    }

    // Matches the bare state name only, so inside a document "Run" is found but "Base.Run" is not.
    // FindState() accepts both forms.
    static int StateIndex(const AnimatorLayer& layer, const std::string& name) {
        const int hash = AnimatorHash(name);
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].nameHash == hash) return static_cast<int>(i);
        return -1;
    }

    // Reads everything but the name, which Layer() has already set. Parameters must be complete by
    // now, since the speed parameter and blend trees are resolved to indices here.
    bool State(const nlohmann::json& j, const std::string& at, AnimatorState& state) {
        if (!m_Reader.Text(j, "tag", at, state.tag) || !m_Reader.Number(j, "speed", at, state.speed)) return false;
        if (!std::isfinite(state.speed)) return m_Reader.Fail(R::At(at, "speed"), "must be a finite number");
        // 0 stands for "no tag", so the hash is only computed for a tag that has text.
        state.tagHash = state.tag.empty() ? 0 : AnimatorHash(state.tag);
        std::string speedParameter;
        if (!m_Reader.Text(j, "speedParameter", at, speedParameter)) return false;
        if (!speedParameter.empty()) {
            state.speedParameter = Parameter(speedParameter, R::At(at, "speedParameter"), AnimatorParameterType::Float, "float");
            if (state.speedParameter < 0) return false;
        }
        const bool hasClip = j.contains("clip"), hasTree = j.contains("blendTree");
        if (hasClip && hasTree) return m_Reader.Fail(at, "a state plays either a clip or a blendTree, not both");
        // A state with neither a clip nor a tree is accepted; it has no nodes and no leaves.
        // Otherwise the state's node list is still empty here, so the root motion always becomes
        // node 0 and `root` need not be kept.
        if (hasClip || hasTree) {
            int root = -1;
            if (!Motion(j, at, state, root, 1.0f)) return false;
        }
        // A state loops as its clips do unless it says otherwise (a tree loops when every clip in it does).
        bool loop = !state.leaves.empty();
        for (const MotionLeaf& leaf : state.leaves) loop = loop && leaf.clip->Loop();
        // The value derived from the clips is stored first, so it stands when "loop" is not given.
        // A tree of one looping and one non-looping clip gives false, and so does a state with no
        // clip at all.
        state.loop = loop;
        if (!m_Reader.Bool(j, "loop", at, state.loop)) return false;

        if (auto behaviours = j.find("behaviours"); behaviours != j.end()) {
            const std::string bAt = R::At(at, "behaviours");
            if (!m_Reader.Array(*behaviours, bAt)) return false;
            for (size_t i = 0; i < behaviours->size(); ++i) {
                const auto& b = (*behaviours)[i];
                const std::string itemAt = R::At(bAt, i);
                std::string type;
                if (!m_Reader.Object(b, itemAt, {"type", "fields"}) || !m_Reader.Text(b, "type", itemAt, type, true)) return false;
                BehaviourEntry entry;
                entry.type = BehaviourRegistry::Find(type);
                if (!entry.type) {
                    std::string known;
                    for (auto& t : BehaviourRegistry::All()) known += (known.empty() ? "" : ", ") + t->Name();
                    return m_Reader.Fail(R::At(itemAt, "type"), "no state behaviour type \"" + type + "\" is registered" +
                                                                  (known.empty() ? std::string() : " (known: " + known + ")"));
                }
                // The entry owns its own copy of the fields, so it does not depend on the document
                // staying alive. Without "fields" it holds a JSON null.
                entry.fields = std::make_shared<const nlohmann::json>(b.contains("fields") ? b["fields"] : nlohmann::json());
                entry.place = itemAt;
                std::string error;
                // The result is only tested, not kept. Creating one instance now makes unusable
                // fields fail the load, with the place of the entry in the message.
                if (!entry.type->Instantiate(*entry.fields, error)) return m_Reader.Fail(itemAt, error);
                state.behaviours.push_back(std::move(entry));
            }
        }
        // Both maxima run over the states of all layers, so a buffer of that size is large enough
        // for whichever state is evaluated.
        m_Out->m_MaxLeaves = std::max(m_Out->m_MaxLeaves, static_cast<int>(state.leaves.size()));
        m_Out->m_MaxScratch = std::max(m_Out->m_MaxScratch, state.scratchSize);
        return true;
    }

    /// Reads the "clip" or "blendTree" of `j` as a new node of `state`.
    bool Motion(const nlohmann::json& j, const std::string& at, AnimatorState& state, int& nodeIndex, float timeScale) {
        // The node is addressed by index from here on, never by a kept reference: nested calls
        // append to state.nodes and may move its storage. A parent always gets a lower index than
        // its descendants.
        nodeIndex = static_cast<int>(state.nodes.size());
        state.nodes.emplace_back();
        if (auto clip = j.find("clip"); clip != j.end()) {
            const std::string cAt = R::At(at, "clip");
            if (!clip->is_string()) return m_Reader.Fail(cAt, "expected the name of a clip");
            std::string error;
            const AnimationClip* found = m_Clips(clip->get<std::string>(), error);
            if (!found) return m_Reader.Fail(cAt, "clip \"" + clip->get<std::string>() + "\" could not be loaded (" + error + ")");
            MotionLeaf leaf;
            leaf.clip = found;
            // timeScale is the product of the scales on the way down from the root: a child with 2
            // inside a tree whose own scale is 0.5 ends up with 1.
            leaf.timeScale = timeScale;
            for (const ClipTrack& track : found->Tracks()) {
                // One bit per kind of key the track has. A track without any keys still gets a
                // binding, with no bits set, so that trackBinding stays aligned with Tracks().
                uint8_t bits = (track.position.empty() ? 0 : kChannelPosition) | (track.rotation.empty() ? 0 : kChannelRotation) |
                               (track.scale.empty() ? 0 : kChannelScale);
                leaf.trackBinding.push_back(Binding(track.path, bits));
            }
            state.nodes[static_cast<size_t>(nodeIndex)].kind = MotionKind::Clip;
            state.nodes[static_cast<size_t>(nodeIndex)].leaf = static_cast<int>(state.leaves.size());
            state.leaves.push_back(std::move(leaf));
            return true;
        }
        const auto& tree = j["blendTree"];
        const std::string tAt = R::At(at, "blendTree");
        std::string type;
        if (!m_Reader.Object(tree, tAt, {"type", "parameter", "parameters", "children"}) || !m_Reader.Text(tree, "type", tAt, type, true))
            return false;
        MotionNode node;
        if (type == "1D") node.kind = MotionKind::Blend1D;
        else if (type == "2DSimpleDirectional") node.kind = MotionKind::SimpleDirectional2D;
        else if (type == "2DFreeformCartesian") node.kind = MotionKind::FreeformCartesian2D;
        else return m_Reader.Fail(R::At(tAt, "type"), "unknown type \"" + type + "\" (one of: 1D, 2DSimpleDirectional, 2DFreeformCartesian)");
        const bool oneD = node.kind == MotionKind::Blend1D;
        if (oneD) {
            std::string parameter;
            if (!m_Reader.Text(tree, "parameter", tAt, parameter, true)) return false;
            if (tree.contains("parameters")) return m_Reader.Fail(R::At(tAt, "parameters"), "a 1D tree takes one \"parameter\"");
            node.parameterX = Parameter(parameter, R::At(tAt, "parameter"), AnimatorParameterType::Float, "float");
            if (node.parameterX < 0) return false;
        } else {
            const std::string pAt = R::At(tAt, "parameters");
            auto params = tree.find("parameters");
            if (params == tree.end() || !params->is_array() || params->size() != 2 || !(*params)[0].is_string() ||
                !(*params)[1].is_string())
                return m_Reader.Fail(pAt, "a 2D tree needs \"parameters\": [\"X parameter\", \"Y parameter\"]");
            node.parameterX = Parameter((*params)[0].get<std::string>(), R::At(pAt, 0), AnimatorParameterType::Float, "float");
            if (node.parameterX < 0) return false;
            node.parameterY = Parameter((*params)[1].get<std::string>(), R::At(pAt, 1), AnimatorParameterType::Float, "float");
            if (node.parameterY < 0) return false;
        }
        auto children = tree.find("children");
        const std::string chAt = R::At(tAt, "children");
        if (children == tree.end()) return m_Reader.Fail(chAt, "missing (a blend tree needs at least one child)");
        if (!m_Reader.Array(*children, chAt)) return false;
        if (children->empty()) return m_Reader.Fail(chAt, "a blend tree needs at least one child");

        // The children's slots are reserved before reading them: nested trees append their own after these.
        node.firstChild = static_cast<int>(state.childNodes.size());
        node.childCount = static_cast<int>(children->size());
        // Each tree gets its own range of scratch space, one float per child, so a nested tree
        // cannot overwrite its parent's values. A root with 3 children takes 0 to 2, a nested tree
        // with 2 children takes 3 and 4, and scratchSize ends at 5.
        node.scratch = state.scratchSize;
        state.scratchSize += node.childCount;
        // The three child arrays grow together and share slot numbers, whichever kind of tree uses
        // them: a 1D tree leaves its positions at zero, a 2D tree its thresholds. Reserving the
        // block now keeps one tree's children contiguous, as firstChild and childCount require.
        state.childNodes.resize(state.childNodes.size() + children->size(), -1);
        state.childThresholds.resize(state.childNodes.size(), 0.0f);
        state.childPositions.resize(state.childNodes.size(), glm::vec2(0.0f));
        state.nodes[static_cast<size_t>(nodeIndex)] = node;

        for (size_t i = 0; i < children->size(); ++i) {
            const auto& c = (*children)[i];
            const std::string cAt = R::At(chAt, i);
            const size_t slot = static_cast<size_t>(node.firstChild) + i;
            if (!m_Reader.Object(c, cAt, {"clip", "blendTree", "threshold", "position", "timeScale"})) return false;
            // Equal answers mean that both keys are present or that neither is, so one comparison
            // refuses both cases.
            if (c.contains("clip") == c.contains("blendTree")) return m_Reader.Fail(cAt, "a child has either a clip or a blendTree");
            float childScale = 1.0f;
            if (!m_Reader.Number(c, "timeScale", cAt, childScale)) return false;
            // Written as a negated comparison so that NaN is refused too, since every comparison
            // with NaN is false.
            if (!(childScale > 0.0f) || !std::isfinite(childScale))
                return m_Reader.Fail(R::At(cAt, "timeScale"), "must be a positive number");
            if (oneD) {
                if (c.contains("position")) return m_Reader.Fail(R::At(cAt, "position"), "1D children have a threshold");
                if (!m_Reader.Number(c, "threshold", cAt, state.childThresholds[slot], true)) return false;
            } else {
                if (c.contains("threshold")) return m_Reader.Fail(R::At(cAt, "threshold"), "2D children have a position");
                if (!c.contains("position")) return m_Reader.Fail(R::At(cAt, "position"), "missing ([x, y] is required)");
                if (!m_Reader.Vec2(c["position"], R::At(cAt, "position"), state.childPositions[slot])) return false;
            }
            // The index goes through a local because a nested tree resizes state.childNodes; a
            // reference to the slot itself could dangle before Motion() writes to it.
            int child = -1;
            if (!Motion(c, cAt, state, child, timeScale * childScale)) return false;
            state.childNodes[slot] = child;
        }

        const size_t first = static_cast<size_t>(node.firstChild), count = static_cast<size_t>(node.childCount);
        if (oneD) {
            // Kept in threshold order; equal thresholds keep their file order.
            std::vector<size_t> order(count);
            std::iota(order.begin(), order.end(), size_t{0});
            // Sorts indices rather than values so that nodes and thresholds can be rearranged
            // alike. Thresholds 1, 0, 0.5 give the order 1, 2, 0. Only this tree's slots move;
            // nodes and leaves keep their indices, so references from elsewhere in the state stay
            // correct.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return state.childThresholds[first + a] < state.childThresholds[first + b];
            });
            std::vector<int> nodes(count);
            std::vector<float> thresholds(count);
            for (size_t i = 0; i < count; ++i) {
                nodes[i] = state.childNodes[first + order[i]];
                thresholds[i] = state.childThresholds[first + order[i]];
            }
            // The sorted values go through temporaries because writing straight into the slots
            // would overwrite entries still to be read.
            std::copy(nodes.begin(), nodes.end(), state.childNodes.begin() + static_cast<std::ptrdiff_t>(first));
            std::copy(thresholds.begin(), thresholds.end(), state.childThresholds.begin() + static_cast<std::ptrdiff_t>(first));
        } else {
            int centres = 0;
            for (size_t i = 0; i < count; ++i) {
                const glm::vec2 p = state.childPositions[first + i];
                if (glm::length(p) < 1e-5f) ++centres;
                for (size_t k = 0; k < i; ++k) {
                    const glm::vec2 q = state.childPositions[first + k];
                    const bool samePlace = glm::distance(p, q) < 1e-5f;
                    // In a simple directional tree (0, 1) and (0, 2) clash, as they differ only in
                    // length; in a freeform tree both are allowed. Children at the origin have no
                    // direction and are left out, which also keeps normalize() away from a zero
                    // vector. The limit on the dot product corresponds to about 0.08 degrees.
                    const bool sameDirection = node.kind == MotionKind::SimpleDirectional2D && glm::length(p) > 1e-5f &&
                                               glm::length(q) > 1e-5f && glm::dot(glm::normalize(p), glm::normalize(q)) > 1.0f - 1e-6f;
                    if (samePlace || sameDirection)
                        return m_Reader.Fail(R::At(chAt, i), std::string("shares its ") + (samePlace ? "position" : "direction") +
                                                                 " with child " + std::to_string(k));
                }
            }
            // The pairwise test does not cover this fully: two points on opposite sides of the
            // origin can each lie within 1e-5 of it and still be more than 1e-5 apart.
            if (centres > 1) return m_Reader.Fail(chAt, "at most one child may sit at the origin");
        }
        return true;
    }

    // Returns the index of a node path, adding it on first use. The list is shared by all layers
    // and states: if one clip moves "Hips" and another rotates it, there is one entry carrying
    // both bits. m_BindingPaths and m_BindingChannels must grow together, as one index serves
    // both.
    int Binding(const std::string& path, uint8_t bits) {
        auto& paths = m_Out->m_BindingPaths;
        for (size_t i = 0; i < paths.size(); ++i) {
            if (paths[i] == path) {
                m_Out->m_BindingChannels[i] |= bits;
                return static_cast<int>(i);
            }
        }
        paths.push_back(path);
        m_Out->m_BindingChannels.push_back(bits);
        return static_cast<int>(paths.size() - 1);
    }

    bool Transition(const nlohmann::json& j, const std::string& at, AnimatorLayer& layer) {
        if (!m_Reader.Object(j, at, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration",
                                     "offset", "canTransitionToSelf"}))
            return false;
        AnimatorTransition t;
        std::string from, to;
        if (!m_Reader.Text(j, "from", at, from, true) || !m_Reader.Text(j, "to", at, to, true)) return false;
        // These two spellings are tested before any state name. t.from then keeps its initial
        // value, and the transition is listed with the layer instead of with a state.
        const bool any = from == "Any State" || from == "AnyState";
        if (!any) {
            t.from = StateIndex(layer, from);
            if (t.from < 0) return m_Reader.Fail(R::At(at, "from"), "no state named \"" + from + "\" in this layer");
        }
        t.to = StateIndex(layer, to);
        if (t.to < 0) return m_Reader.Fail(R::At(at, "to"), "no state named \"" + to + "\" in this layer");
        if (!m_Reader.Bool(j, "hasExitTime", at, t.hasExitTime) || !m_Reader.Number(j, "exitTime", at, t.exitTime) ||
            !m_Reader.Number(j, "duration", at, t.duration) || !m_Reader.Bool(j, "fixedDuration", at, t.fixedDuration) ||
            !m_Reader.Number(j, "offset", at, t.offset) || !m_Reader.Bool(j, "canTransitionToSelf", at, t.canTransitionToSelf))
            return false;
        // An option that would have no effect is an error rather than silently ignored, here and
        // for "canTransitionToSelf" below.
        if (j.contains("exitTime") && !t.hasExitTime)
            return m_Reader.Fail(R::At(at, "exitTime"), "is only read with \"hasExitTime\": true");
        if (j.contains("canTransitionToSelf") && !any)
            return m_Reader.Fail(R::At(at, "canTransitionToSelf"), "only applies to \"Any State\" transitions");
        // The negated comparison catches NaN as well as negative values. A duration of 0 is valid;
        // "offset" has no range check.
        if (!(t.duration >= 0.0f) || !std::isfinite(t.duration)) return m_Reader.Fail(R::At(at, "duration"), "must be 0 or more");
        if (!(t.exitTime >= 0.0f) || !std::isfinite(t.exitTime)) return m_Reader.Fail(R::At(at, "exitTime"), "must be 0 or more");
        if (auto conditions = j.find("conditions"); conditions != j.end()) {
            const std::string cAt = R::At(at, "conditions");
            if (!m_Reader.Array(*conditions, cAt)) return false;
            for (size_t i = 0; i < conditions->size(); ++i)
                if (!Condition((*conditions)[i], R::At(cAt, i), t)) return false;
        }
        // With neither a condition nor an exit time there would be nothing to decide when the
        // transition is taken.
        if (t.conditions.empty() && !t.hasExitTime)
            return m_Reader.Fail(at, "a transition needs at least one condition or an exit time");
        // The index is taken before the push, so it is the position the new transition gets. The
        // lists below hold such indices in document order, which must stay valid: transitions may
        // be appended but not reordered.
        const int index = static_cast<int>(layer.transitions.size());
        layer.transitions.push_back(std::move(t));
        const AnimatorTransition& stored = layer.transitions.back();
        if (any) layer.anyStateTransitions.push_back(index);
        else layer.states[static_cast<size_t>(stored.from)].transitions.push_back(index);
        return true;
    }

    bool Condition(const nlohmann::json& j, const std::string& at, AnimatorTransition& t) {
        TransitionCondition c;
        std::string parameter, mode;
        if (!m_Reader.Object(j, at, {"parameter", "mode", "threshold"}) || !m_Reader.Text(j, "parameter", at, parameter, true) ||
            !m_Reader.Text(j, "mode", at, mode, true))
            return false;
        // Looked up directly rather than through Parameter(), because a condition may test any
        // type; whether the mode suits that type is checked further down.
        c.parameter = m_Out->FindParameter(AnimatorHash(parameter));
        if (c.parameter < 0) return m_Reader.Fail(R::At(at, "parameter"), "no parameter named \"" + parameter + "\"");
        static constexpr std::pair<const char*, ConditionMode> kModes[] = {
            {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},   {"Greater", ConditionMode::Greater},
            {"Less", ConditionMode::Less},       {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual}};
        bool known = false;
        // Mode names have to match exactly, including case: "greater" is refused.
        for (auto& [name, value] : kModes) {
            if (mode == name) {
                c.mode = value;
                known = true;
            }
        }
        if (!known) return m_Reader.Fail(R::At(at, "mode"), "unknown mode \"" + mode + "\" (one of: If, IfNot, Greater, Less, Equals, NotEqual)");
        const AnimatorParameterType type = m_Out->m_Parameters[static_cast<size_t>(c.parameter)].type;
        bool fits = false;
        const char* allowed = "";
        // Pairs each parameter type with the modes it accepts; `allowed` holds the same list as
        // text for the message, so the two must be changed together. An int takes every mode
        // except If and IfNot, which means a newly added mode would be accepted for ints
        // automatically.
        switch (type) {
        case AnimatorParameterType::Bool:
            fits = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
            allowed = "If, IfNot";
            break;
        case AnimatorParameterType::Trigger:
            fits = c.mode == ConditionMode::If;
            allowed = "If";
            break;
        case AnimatorParameterType::Float:
            fits = c.mode == ConditionMode::Greater || c.mode == ConditionMode::Less;
            allowed = "Greater, Less";
            break;
        case AnimatorParameterType::Int:
            fits = c.mode != ConditionMode::If && c.mode != ConditionMode::IfNot;
            allowed = "Greater, Less, Equals, NotEqual";
            break;
        }
        if (!fits) return m_Reader.Fail(R::At(at, "mode"), mode + " does not apply to parameter \"" + parameter + "\" (use " + allowed + ")");
        const bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        // A numeric condition must state its threshold, so a forgotten one is reported instead of
        // being compared against a default. Bools and triggers have nothing to compare with and
        // refuse the key.
        if (numeric && !m_Reader.Number(j, "threshold", at, c.threshold, true)) return false;
        if (!numeric && j.contains("threshold")) return m_Reader.Fail(R::At(at, "threshold"), "is only read for float and int parameters");
        t.conditions.push_back(c);
        return true;
    }

    AnimDocumentReader m_Reader;
    const AnimatorController::ClipSource& m_Clips;
    std::unique_ptr<AnimatorController> m_Out;
};

// `label` goes to the reader and `name` becomes the controller's own name. `error` is left
// untouched on success, so callers should test the returned pointer rather than the text.
std::unique_ptr<AnimatorController> AnimatorController::Parse(const nlohmann::json& document, std::string name,
                                                              std::string_view label, const ClipSource& clips, std::string& error) {
    return ControllerParser(label, clips).Run(document, std::move(name), error);
}

// A linear search that also serves the parser while the controller is being built. The index is
// the one stored in states, blend trees and conditions, so the order of m_Parameters must not
// change after parsing.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < m_Parameters.size(); ++i)
        if (m_Parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// Compares the text itself, not a hash, so case matters. Layer names are unique after parsing,
// which makes the first match the only one.
int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < m_Layers.size(); ++i)
        if (m_Layers[i].name == name) return static_cast<int>(i);
    return -1;
}

// Accepts the hash of either "Layer.State" or "State". A full path only matches in its own layer:
// the id of "Base.Run" is not expected to be found in a layer called "Upper", while that of "Run"
// is found in each layer that has such a state. A layer index out of range gives -1, like an
// unknown state.
int AnimatorController::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(m_Layers.size())) return -1;
    const auto& states = m_Layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash || states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

} // namespace engine
