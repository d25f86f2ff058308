// Collision meshes ready for segment tests: the vertices, triangles and BSP tree of one collision mesh of a
// standard mesh, in the mesh's unscaled local frame, shared read-only by reference count among every obstacle
// and part that uses it. Child links always point to a later node, so every walk from node 0 ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/sm.h"
#include "sim/vectors.h"

namespace sim {

struct CollisionTriangle {
  Vec3 normal;                     // as stored in the file
  std::array<uint32_t, 3> vertex;  // into CollisionMesh::vertices, unchecked (the tests skip bad ones)
  uint32_t material = 0;           // the game's material index
};

struct BspNode {
  std::vector<uint32_t> triangles;  // a non-empty list makes the node a leaf
  std::optional<uint32_t> front;    // the side where a point's signed distance is 0 or more
  std::optional<uint32_t> back;     // the side where it is negative
  Vec3 plane_point;
  Vec3 plane_normal;
};

struct CollisionMesh {
  std::vector<Vec3> vertices;
  std::vector<CollisionTriangle> triangles;
  std::vector<BspNode> nodes;  // node 0 is the root; none: the mesh is never hit
  Vec3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};     // per axis the smallest vertex coordinate
  Vec3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};  // per axis the largest
};

// The collision mesh of one decoded collision section: its vertices, its BSP faces as triangles, its BSP nodes
// (point a the plane point, point b the plane normal, the first child in front, the second behind) and the box
// of its vertices (a coordinate that is not a number never moves a bound). A child link that does not point to
// a later node is dropped (the reader never makes one).
CollisionMesh collision_mesh(const sm::SmCollision& collision);

// The same record under the name the object set-up code uses for one collision material of a mesh.
using CollisionPart = CollisionMesh;
inline CollisionPart collision_part(const sm::SmCollision& collision) { return collision_mesh(collision); }

}  // namespace sim
