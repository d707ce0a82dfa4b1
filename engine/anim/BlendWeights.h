// Weights of a blend tree's children for given parameter values: 1D by thresholds, 2D by directions or free positions.
#pragma once
#include <glm/glm.hpp>

namespace engine::BlendWeights {

/// `thresholds` ascending. Below the first threshold the first child has all the weight, above the last
/// the last one; in between the two neighbours share it linearly. Writes `count` weights summing to 1.
void Linear1D(const float* thresholds, int count, float value, float* weights);

/// Children placed by direction (at most one at the origin). Outside the origin the two children whose
/// directions enclose the point share it by barycentric weights, the origin child taking what is left
/// (without one the pair is scaled up to 1); at the origin the origin child has it all, or else every
/// child an equal part.
void SimpleDirectional2D(const glm::vec2* positions, int count, const glm::vec2& point, float* weights);

/// Children placed anywhere: gradient-band interpolation in Cartesian space. A child's weight falls from
/// 1 at its own position to 0 at each other child's position; weights are then scaled to sum to 1.
void FreeformCartesian2D(const glm::vec2* positions, int count, const glm::vec2& point, float* weights);

} // namespace engine::BlendWeights
