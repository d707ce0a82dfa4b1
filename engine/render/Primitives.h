// The built-in shapes, with the sizes scene authors expect: a unit cube, a sphere of diameter 1, a
// capsule and a cylinder 2 high and 1 across, a cone 1 high, a 10 x 10 plane and a unit quad.
#pragma once
#include "engine/render/MeshData.h"
#include <string_view>

namespace engine {

namespace Primitives {

/// 1 x 1 x 1, centred.
MeshData Cube();
/// Diameter 1, centred.
MeshData Sphere(int segments = 24, int rings = 16);
/// Height 2 along Y (tip to tip), diameter 1, centred.
MeshData Capsule(int segments = 24, int rings = 16);
/// Height 2 along Y, diameter 1, centred, closed.
MeshData Cylinder(int segments = 24);
/// Height 1 along Y with the tip up, base diameter 1, centred, closed.
MeshData Cone(int segments = 24);
/// 10 x 10 in the XZ plane, facing +Y, 10 x 10 squares.
MeshData Plane();
/// 1 x 1 in the XY plane, facing -Z (towards a camera looking along +Z).
MeshData Quad();

/// The shape with that name, ignoring case: "Cube" (or "Box"), "Sphere", "Capsule", "Cylinder",
/// "Cone", "Plane", "Quad". False for any other name.
bool ByName(std::string_view name, MeshData& out);
/// A coarser build of a curved shape (a quarter of its triangles) for objects small on screen;
/// false for the flat shapes, which have nothing to spare.
bool CoarseByName(std::string_view name, MeshData& out);
bool IsPrimitiveName(std::string_view name);

} // namespace Primitives

} // namespace engine
